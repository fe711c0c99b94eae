#pragma once
// Creating a dump file under a fresh name; async-signal-safe.

#include <cstddef>

namespace crash {

// Length of the text form of a UUID, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
inline constexpr std::size_t uuid_length = 36;

// Writes a random (version 4) UUID from /dev/urandom into out, uuid_length characters, no NUL.
bool fill_random_uuid(char* out);

// path is "<folder>/<uuid_length placeholder characters>.dmp" and uuid points at the
// placeholder inside it. Puts a fresh UUID there, creates the file exclusively with mode 0600
// and opens it for writing. Returns the descriptor, or -1 when no file could be created.
int create_dump_file(char* path, char* uuid);

}  // namespace crash
