#pragma once
// What became of an open regular file since it was opened, seen through a descriptor on it: cut
// short (smaller than it was), or changed otherwise (written to, made longer, its time of last
// modification set). The descriptor reaches the file that was opened whatever its name names
// now: a file put in its place under its name is another one and leaves this one as it was.
//
// A write in place that keeps the size and puts the old modification time back still moves the
// time of the file's last status change, which no program can set back: that time counts too.
// It also moves when the file's mode or owner is set or the file is renamed, which then counts
// as a change as well (the bytes read cannot be told apart from rewritten ones); it is passed
// over only when the file's link count moved, since that alone moves it when the file is
// removed or another one is put in its place under its name. Reading never moves it.

#include <sys/types.h>

#include <ctime>
#include <optional>

enum class FileChangeKind { none, cut_short, changed };

class FileChange {
public:
    // Nothing to watch: never changed.
    FileChange() = default;
    // Takes the state of the file open on the descriptor now; anything but a regular file (or no
    // descriptor, -1) never changes. The descriptor stays open while kind() is asked.
    explicit FileChange(int descriptor);

    // The file is read through another descriptor from now on (opened anew): another file than
    // the one first seen counts as changed.
    void follow(int descriptor) { m_descriptor = descriptor; }

    FileChangeKind kind() const;

private:
    struct State {
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
        timespec status_changed;
        nlink_t links;
    };
    static std::optional<State> state_of(int descriptor);

    int m_descriptor = -1;
    std::optional<State> m_start;
};
