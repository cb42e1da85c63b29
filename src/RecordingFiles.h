#pragma once

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <span>
#include <vector>

#include "Recording.h"

// Recording files live in the folder "recordings" under the data directory, one per
// game record id, named "recording" + id + ".bin".
std::filesystem::path recordingFilePath(const std::filesystem::path& dataDirectory, uint16_t id);

// Regular files of the recordings folder whose whole name is "recording", digits and
// ".bin", in directory order; empty when the folder does not exist.
std::vector<std::filesystem::path> listRecordingFiles(const std::filesystem::path& dataDirectory);

// Every listed file that loads, in list order; a file that fails is reported with one
// line on errorLog and skipped.
std::vector<Recording> loadRecordings(const std::filesystem::path& dataDirectory, std::ostream& errorLog = std::cerr);

// Writes the recording file of id through a temporary file in the same folder that is
// renamed into place, so a failed write never leaves a partial file under the final
// name. Returns the final path; throws "Failed to create recording file: " or
// "Failed to write recording file: " with that path.
std::filesystem::path writeRecordingFile(const std::filesystem::path& dataDirectory, uint16_t id,
                                         std::span<const uint8_t> bytes);
