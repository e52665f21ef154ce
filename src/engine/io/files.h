#pragma once
// The player's data folder and safe whole-file reads and writes.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lum {

// $LUMAREL_DATA_HOME when set (tests and automation runs, so they never touch a
// player's saves), else $XDG_DATA_HOME/lumarel, else ~/.local/share/lumarel.
// Created when missing; a folder that cannot be created is still returned, and
// the writes into it then fail.
std::filesystem::path user_data_dir();

// Replaces the file in one step: the bytes go to a temporary file beside it,
// which is flushed to disk and renamed over the target, so a crash or a full
// disk leaves either the old file or the new one, never a mix. On any failure
// the temporary file is removed, the old file stays as it was, and false is returned.
// Temporaries that a killed writer left in the folder (".<name>.tmp.<pid>.<n>" of a
// process that no longer runs) are removed first.
bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// Moves the file to "<name><suffix>", or when that is taken to "<name><suffix>.2",
// ".3", ... up to kMaxAsideCopies: an earlier copy is never replaced. The new path,
// or nullopt (ec set) when the file could not be moved.
inline constexpr int kMaxAsideCopies = 1000;
std::optional<std::filesystem::path> set_aside(const std::filesystem::path& path, std::string_view suffix,
                                               std::error_code& ec);

inline constexpr std::size_t kDefaultReadLimit = std::size_t{64} << 20;  // 64 MiB

// The whole file, or nullopt when it is missing, not a regular file, unreadable,
// or larger than max_bytes (so a huge damaged file cannot exhaust memory).
std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes = kDefaultReadLimit);

}  // namespace lum
