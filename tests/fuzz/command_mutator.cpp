/*
 * Makes random edits to an engine command line. mutate splits the line at single blanks, applies
 * one to three changes in turn through change, and joins the words again. Every random choice goes
 * through below, which draws from the one generator seeded in the constructor, so the same seed
 * repeats the same edits. A word in double quotes counts as a file name: the bit flip skips it,
 * and it is replaced only by a quoted name from the given list.
 */
#include "command_mutator.h"

#include <array>
#include <cctype>
#include <sstream>

namespace {

// Numbers that sit on or beyond the edges of what the engine takes.
constexpr std::array extreme_numbers = {
    "0",    "-1",   "1e9",   "-1e9", "1e-9",   "4294967295", "18446744073709551616", "nan", "inf",  "-inf",
    "1e308", "1e400", "0x10", "=1",  "-0",     "99999999999999999999", "",  "0.000001", "3600", "1:00:00",
    "100000s", "-5", "768001", "0.5", "33",
};

// Words of the grammar: options, their values, effects and their arguments.
constexpr std::array grammar_words = {
    "-r", "-c", "-b", "-e", "-v", "-C", "-t", "-L", "-B", "-x", "-X", "-N", "--ignore-length", "--comment",
    "-m", "-M", "--combine", "-V", "-1", "-8", "-U", "-A", "-n", "-d", "--rate=1e9", "44100", "8000", "768k",
    "1k", "2", "32", "16", "u-law", "mu", "wav", "mp3", "raw", "trim", "fade", "vol", "rate", "channels",
    "dither", "speed", "tempo", "crop", "speexdsp", "phaser", "delay", "pad", "reverse", "repeat", "norm",
    "remix", "gain", "q", "h", "-s", "dB", "\"",
};

bool is_file_name(const std::string& word)
{
    return !word.empty() && word.front() == '"';
}

// Two blanks in a row give an empty word, and an empty command gives no words at all.
std::vector<std::string> split_words(const std::string& command)
{
    std::vector<std::string> words;
    std::istringstream stream(command);
    for (std::string word; std::getline(stream, word, ' ');)
        words.push_back(word);
    return words;
}

// "-1" and ".5" count as numbers, while "-v", "nan" and "inf" do not.
bool looks_like_number(const std::string& word)
{
    return !word.empty() && (std::isdigit(static_cast<unsigned char>(word.front())) || word.front() == '.' ||
                             (word.size() > 1 && word.front() == '-' && std::isdigit(static_cast<unsigned char>(word[1]))));
}

}  // namespace

std::size_t CommandMutator::below(std::size_t bound)
{
    return bound == 0 ? 0 : static_cast<std::size_t>(m_random() % bound);
}

void CommandMutator::change(std::vector<std::string>& words, const std::vector<std::string>& file_names)
{
    // Adds one word, so that below(words.size()) is never asked for an index into an empty list.
    if (words.empty()) {
        words.push_back(grammar_words[below(grammar_words.size())]);
        return;
    }
    const std::size_t at = below(words.size());
    switch (below(8)) {
    case 0: {   // an extreme number in place of a number
        std::vector<std::size_t> numbers;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (looks_like_number(words[i]))
                numbers.push_back(i);
        }
        // When no word looks like a number, as in "reset", the word at the random position is
        // replaced instead.
        words[numbers.empty() ? at : numbers[below(numbers.size())]] = extreme_numbers[below(extreme_numbers.size())];
        break;
    }
    case 1:
        words.erase(words.begin() + static_cast<std::ptrdiff_t>(at));
        break;
    case 2:
        words.insert(words.begin() + static_cast<std::ptrdiff_t>(at), words[at]);
        break;
    case 3:
        std::swap(words[at], words[below(words.size())]);
        break;
    case 4:
        words.insert(words.begin() + static_cast<std::ptrdiff_t>(below(words.size() + 1)),
                     grammar_words[below(grammar_words.size())]);
        break;
    case 5: {   // a flipped bit in a word that is not a file name
        std::string& word = words[at];
        if (is_file_name(word) || word.empty())
            break;
        char& c = word[below(word.size())];
        // Picks one of the eight bits of one character, for example 'a' (0x61) with bit 0 becomes
        // 0x60. A result of NUL or '/' is dropped, and the word then stays as it was.
        const char flipped = static_cast<char>(c ^ (1 << below(8)));
        if (flipped != '\0' && flipped != '/')
            c = flipped;
        break;
    }
    case 6:   // a file name in place of any word
        words[at] = "\"" + file_names[below(file_names.size())] + "\"";
        break;
    default:   // the line cut short
        // Keeps the words up to and including the one at position at, so five words with at 2
        // leave three.
        words.resize(at + 1);
        break;
    }
}

std::string CommandMutator::mutate(const std::string& command, const std::vector<std::string>& file_names)
{
    std::vector<std::string> words = split_words(command);
    for (std::size_t changes = 1 + below(3); changes > 0; --changes)
        change(words, file_names);
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
    return line;
}
