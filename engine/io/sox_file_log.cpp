#include "engine/io/sox_file_log.h"

#include "base/log.h"
#include "base/messages.h"

std::string report_name(const sox_format_t* handle)
{
    if ((handle->handler.flags & SOX_FILE_DEVICE) && handle->handler.names && handle->handler.names[0])
        return handle->handler.names[0];
    return handle->filename ? handle->filename : "";
}

void log_file_error(const sox_format_t* handle)
{
    write_log(narrow_message("'{1}' {2}: {3}", handle->filename ? handle->filename : "",
                             std::string(handle->sox_errstr), std::string(sox_strerror(handle->sox_errno))));
}
