#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The first n bytes (or all, when fewer) as upper-case hex digit pairs; tells players
// with the same name apart.
std::string hexPrefix(const std::vector<uint8_t>& bytes, std::size_t n);
