#pragma once
// A German locale, whose numbers use a decimal comma, as the process-wide C and C++ locale for
// the life of the object: compiled at test time with localedef into a private folder (the
// machine need not have it installed), found through LOCPATH.

#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <locale>
#include <string>

class ScopedDecimalCommaLocale {
public:
    ScopedDecimalCommaLocale();
    ~ScopedDecimalCommaLocale();
    ScopedDecimalCommaLocale(const ScopedDecimalCommaLocale&) = delete;
    ScopedDecimalCommaLocale& operator=(const ScopedDecimalCommaLocale&) = delete;

private:
    TempFolder m_folder;
    ScopedEnv m_locale_path;
    std::locale m_old;
    std::string m_old_c_locale;
};
