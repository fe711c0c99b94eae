#pragma once
// Playlists named as files of a command. The engine plays no playlists; it only tells an
// empty one, which is dropped, from one that names entries, which is refused. The file is
// read with plain reads, without blocking and only up to a sane size: nothing in it is
// followed, fetched or run.

#include <string>

enum class PlaylistKind { none, m3u, pls };

// ".m3u" or ".pls" at the end of the name, case ignored, also just before a "?" query part;
// never for a name starting with "|".
PlaylistKind playlist_kind(const std::string& name);

// True when the playlist is a local regular file of a sane size that can be read and names no
// entry. A URL, a FIFO or a device, a file that cannot be opened or read or is too large, and
// any entry (a nested playlist too) give false.
bool is_empty_playlist(const std::string& name, PlaylistKind kind);
