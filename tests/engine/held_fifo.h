#pragma once
// A FIFO made for a test and held open by it while the object lives: as a reader that never
// reads, or as a writer that gives bytes when the test says and otherwise writes no more.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class HeldFifo {
public:
    enum End { reader, writer };

    // A writer gives the bytes at once (no more than the pipe holds).
    HeldFifo(std::filesystem::path path, End end, const std::string& bytes = {});
    ~HeldFifo();
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;

    bool ready() const { return m_ready; }

    // The tool has written to the pipe, and the pipe takes no more, topped up with pages of the
    // test's own (each written whole or not at all): the tool's next write waits.
    bool filled();

    // Everything that the test gave has been read: a reader of it waits for more.
    bool drained() const { return queued() == 0; }

    // Reads everything until the tool has closed its end (the test's own writing end closed
    // first), so that the tool's writes go on.
    void read_to_end();

    // A writer gives the bytes as fast as the tool reads them, until all are given or enough()
    // holds; returns how many it gave. It gives up after the bound.
    std::size_t give(std::string_view bytes, const std::function<bool()>& enough = {},
                     std::chrono::milliseconds bound = std::chrono::minutes(1));

    // A writer closes its end: the tool reads the end of the file once it has read the rest.
    void end();

private:
    int queued() const;

    std::filesystem::path m_path;
    int m_fd = -1;
    int m_probe = -1;
    bool m_ready = false;
};
