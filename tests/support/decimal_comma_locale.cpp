/*
 * Makes a decimal-comma German locale the process-wide locale for the object's life. It compiles
 * the locale with localedef into the temporary folder found through LOCPATH. The constructor
 * checks that printf formatting follows the locale, and the destructor restores the C++ and C
 * locales it found.
 */
#include "support/decimal_comma_locale.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

// Members start in declaration order: the folder exists before LOCPATH names it. m_old,
// default-constructed, copies the global C++ locale before it is replaced below.
ScopedDecimalCommaLocale::ScopedDecimalCommaLocale()
    : m_locale_path("LOCPATH", m_folder.path().string()), m_old_c_locale(std::setlocale(LC_ALL, nullptr))
{
    run_checked({"localedef", "-i", "de_DE", "-f", "UTF-8", (m_folder / "de_DE.UTF-8").string()});
    // Installing a named locale as the global one also sets the C locale, so printf follows it.
    std::locale::global(std::locale("de_DE.UTF-8"));
    char text[16];
    // Formatting 1.5 gives "1,5" under this locale and "1.5" under the C locale.
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1,5") << "the decimal-comma locale is not in force";
}

ScopedDecimalCommaLocale::~ScopedDecimalCommaLocale()
{
    std::locale::global(m_old);
    std::setlocale(LC_ALL, m_old_c_locale.c_str());
}
