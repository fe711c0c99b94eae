/*
 * Writes a .po file of the given pairs into a temporary folder and compiles it with msgfmt into
 * <language>/LC_MESSAGES/messages.mo. It then makes a Boost.Locale locale that reads that folder
 * the global locale, and the destructor puts the saved one back.
 */
#include "support/message_catalog.h"

#include "support/process.h"

#include <boost/locale/generator.hpp>

namespace {

// A .po text string: quotes and backslashes escaped.
std::string po_string(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

ScopedCatalogLocale::ScopedCatalogLocale(const std::string& locale_name,
                                         const std::vector<std::pair<std::string, std::string>>& translations)
{
    // The header entry, with an empty msgid, declares the catalog UTF-8.
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (const auto& [original, translation] : translations)
        po += "\nmsgid " + po_string(original) + "\nmsgstr " + po_string(translation) + "\n";
    // The folder is named by the part before the first dot: "zh_CN.UTF-8" gives "zh_CN".
    const std::string language = locale_name.substr(0, locale_name.find('.'));
    const auto messages = m_folder / language / "LC_MESSAGES";
    std::filesystem::create_directories(messages);
    write_file(m_folder / "messages.po", po);
    run_checked({"msgfmt", "-o", (messages / "messages.mo").string(), (m_folder / "messages.po").string()});

    boost::locale::generator generator;
    generator.add_messages_path(m_folder.path().string());
    generator.add_messages_domain("messages");
    // std::locale::global returns the locale it replaces, which is kept for the destructor.
    m_previous = std::locale::global(generator(locale_name));
}

ScopedCatalogLocale::~ScopedCatalogLocale()
{
    std::locale::global(m_previous);
}
