#pragma once

#include <string>

#include "Credentials.h"

// "credentials.bin": three fields, each a 32-bit little-endian length and its bytes: a
// label, the id and the secret. Every failure is a runtime error with a fixed text.
Credentials readCredentialsFile(const std::string& path);
void writeCredentialsFile(const Credentials& credentials, const std::string& path);
