#include "app/settings/settings_manager.h"

#include "app/settings/settings_file.h"
#include "base/messages.h"
#include "base/text_convert.h"
#include "base/vl_error.h"
#include "platform/shell/folders.h"

#include <boost/program_options.hpp>

#include <filesystem>
#include <regex>
#include <sstream>
#include <variant>

namespace po = boost::program_options;

namespace {

enum class settings_file { misc, profile };

// One option: its key, description, field and the file it is saved in. Declared and saved in
// the order of the table.
struct option_row {
    const char* key;
    const char* description;
    std::variant<int main_settings::*, unsigned main_settings::*, bool main_settings::*,
                 std::wstring main_settings::*>
        field;
    settings_file file;
};

const option_row option_rows[] = {
    {"default_index", "file dialog default index", &main_settings::default_index, settings_file::misc},
    {"default_dir", "file dialog default directory", &main_settings::default_dir, settings_file::misc},
    {"profile", "profile", &main_settings::profile, settings_file::misc},
    {"winx", "set windows x position", &main_settings::winx, settings_file::misc},
    {"winy", "set windows y position", &main_settings::winy, settings_file::misc},
    {"mode", "mode", &main_settings::mode, settings_file::misc},
    {"mp3-vbr", "set mp3's vbr mode", &main_settings::mp3_vbr, settings_file::profile},
    {"mp3-frq", "set mp3's frequency", &main_settings::mp3_frq, settings_file::profile},
    {"mp3-chn", "set mp3's channels", &main_settings::mp3_chn, settings_file::profile},
    {"mp3-bitrate", "set mp3's normal bitrate", &main_settings::mp3_bitrate, settings_file::profile},
    {"mp3-vbrquality", "set mp3's vbr quality", &main_settings::mp3_vbrquality, settings_file::profile},
    {"ogg-quality", "set ogg's quality", &main_settings::ogg_quality, settings_file::profile},
    {"ogg-chn", "set ogg's channels", &main_settings::ogg_chn, settings_file::profile},
    {"m4a-quality", "set m4a's quality", &main_settings::m4a_quality, settings_file::profile},
    {"m4a-chn", "set m4a's channels", &main_settings::m4a_chn, settings_file::profile},
};

// An unsigned number that refuses a minus sign, which the library's reader would wrap round
// ("-1" to 4294967295): such a value is invalid like any other that does not convert.
class unsigned_value : public po::typed_value<unsigned> {
public:
    using typed_value::typed_value;

    void xparse(boost::any& value_store, const std::vector<std::string>& new_tokens) const override
    {
        for (const std::string& token : new_tokens) {
            const std::size_t first = token.find_first_not_of(" \t");
            if (first != std::string::npos && token[first] == '-')
                throw po::invalid_option_value(token);
        }
        typed_value::xparse(value_store, new_tokens);
    }
};

po::options_description describe_options(main_settings& settings)
{
    po::options_description description("Generic options", 80);
    auto add = description.add_options();
    add("help", "produce help message");
    for (const option_row& row : option_rows) {
        std::visit(
            [&](auto member) {
                auto& target = settings.*member;
                using value_type = std::remove_reference_t<decltype(target)>;
                if constexpr (std::is_same_v<value_type, std::wstring>)
                    add(row.key, po::wvalue<std::wstring>(&target), row.description);
                else if constexpr (std::is_same_v<value_type, unsigned>)
                    add(row.key, new unsigned_value(&target), row.description);
                else
                    add(row.key, po::value<value_type>(&target), row.description);
            },
            row.field);
    }
    return description;
}

// Numbers in plain decimal whatever the locale, the flag as "true" or "false", texts as held.
// A text holding a line break would make lines of its own, so it is written empty.
std::wstring value_text(const main_settings& settings, const option_row& row)
{
    return std::visit(
        [&](auto member) -> std::wstring {
            const auto& value = settings.*member;
            using value_type = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<value_type, std::wstring>)
                return value.find_first_of(L"\r\n") == std::wstring::npos ? value : std::wstring();
            else if constexpr (std::is_same_v<value_type, bool>)
                return value ? L"true" : L"false";
            else
                return std::to_wstring(value);
        },
        row.field);
}

std::wstring file_text(const main_settings& settings, settings_file file)
{
    std::wstring text;
    for (const option_row& row : option_rows) {
        if (row.file == file)
            text += narrow_to_wide(row.key) + L" = " + value_text(settings, row) + L"\n";
    }
    return text;
}

// A profile name becomes a file name only when it is a plain word.
bool is_profile_name(const std::wstring& name)
{
    static const std::wregex plain_word(L"[A-Za-z0-9_-]{1,64}");
    return std::regex_match(name, plain_word);
}

std::filesystem::path config_folder(const std::wstring& settings_folder)
{
    return std::filesystem::path(wide_to_narrow(settings_folder)) / "config";
}

std::filesystem::path profile_file(const std::wstring& settings_folder, const std::wstring& profile)
{
    return config_folder(settings_folder) / (wide_to_narrow(profile) + ".cfg");
}

// Stores the file's options unless it cannot be opened; undeclared keys are ignored.
void store_file(const std::filesystem::path& file, const po::options_description& description,
                po::variables_map& values)
{
    const std::optional<std::wstring> text = read_settings_text(file);
    if (!text)
        return;
    std::wistringstream stream(*text);
    po::store(po::parse_config_file(stream, description, true), values);
}

}  // namespace

main_settings& main_settings::instance()
{
    static main_settings settings;
    return settings;
}

void main_settings::load(const wchar_t* folder, const std::vector<std::wstring>& arguments)
{
    if (settings_folder.empty())
        settings_folder = folder ? folder : program_folder();

    const std::filesystem::path config = config_folder(settings_folder);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(config, error);
    if (error || status.type() == std::filesystem::file_type::not_found)
        VL_THROW(catalog_message(L"{1} does not exist.", narrow_to_wide(config.string())));

    const po::options_description description = describe_options(*this);
    po::variables_map values;
    if (!arguments.empty())
        po::store(po::wcommand_line_parser(arguments).options(description).run(), values);
    store_file(config / "misc.cfg", description, values);
    po::notify(values);

    const bool named = is_profile_name(profile);
    if (!named)
        profile = L"default";
    const std::filesystem::path profile_path = profile_file(settings_folder, profile);
    if (std::filesystem::exists(profile_path, error) || named) {
        store_file(profile_path, description, values);
    } else {
        // A fresh profile file starts with its first key only; save writes the others at exit
        // and reports a folder that cannot be written, so a failure here does not stop the start.
        const std::wstring all_lines = file_text(*this, settings_file::profile);
        try {
            write_settings_text(profile_path, all_lines.substr(0, all_lines.find(L'\n') + 1));
        } catch (const vl_error&) {
        }
    }
    po::notify(values);
    if (!is_profile_name(profile))
        profile = L"default";
    loaded = true;
}

void main_settings::save()
{
    if (!loaded)
        return;
    if (!is_profile_name(profile))
        profile = L"default";
    write_settings_text(config_folder(settings_folder) / "misc.cfg", file_text(*this, settings_file::misc));
    write_settings_text(profile_file(settings_folder, profile), file_text(*this, settings_file::profile));
}
