#pragma once

#include <string>

#include "Credentials.h"

// The stored account: "credentials.bin" in the data directory.
std::string credentialsFilePath(const std::string& dataDirectory);

// "credentials.bin": three fields, each a 32-bit little-endian length and its bytes: a
// label, the id and the secret. Every failure is a runtime error with a fixed text.
Credentials readCredentialsFile(const std::string& path);
// Replaces the file through a temporary file in the same folder, readable and writable
// by its owner only; on failure the old file is left as it was.
void writeCredentialsFile(const Credentials& credentials, const std::string& path);

// A regular file of the directory (not of its subdirectories) drawn uniformly at random;
// runtime error "No files found in directory" when there is none.
std::string pickRandomFile(const std::string& directory);
