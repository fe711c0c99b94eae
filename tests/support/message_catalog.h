#pragma once
// A message catalog compiled at test time and installed as the process-wide locale for the
// life of the object; the previous global locale comes back afterwards.

#include "support/temp_folder.h"

#include <locale>
#include <string>
#include <utility>
#include <vector>

class ScopedCatalogLocale {
public:
    // Translations as (original, translation) pairs, UTF-8, for the locale name given
    // (for example "zh_CN.UTF-8"), in the message domain "messages".
    ScopedCatalogLocale(const std::string& locale_name,
                        const std::vector<std::pair<std::string, std::string>>& translations);
    ~ScopedCatalogLocale();
    ScopedCatalogLocale(const ScopedCatalogLocale&) = delete;
    ScopedCatalogLocale& operator=(const ScopedCatalogLocale&) = delete;

private:
    TempFolder m_folder;
    std::locale m_previous;
};
