#pragma once
// Random changes to engine command lines, as a careless or hostile caller would make them:
// extreme numbers, dropped, doubled, swapped and inserted words, flipped bits, a line cut short.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class CommandMutator {
public:
    explicit CommandMutator(std::uint64_t seed) : m_random(seed) {}

    // The command with one to three changes. Its words are separated by single blanks; a word in
    // double quotes is a file name, which is only ever replaced by one of file_names (so that no
    // change names a file outside the working folder), and no change makes a "/".
    std::string mutate(const std::string& command, const std::vector<std::string>& file_names);

private:
    std::size_t below(std::size_t bound);
    void change(std::vector<std::string>& words, const std::vector<std::string>& file_names);

    std::mt19937_64 m_random;
};
