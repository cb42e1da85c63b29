#pragma once

#include <string>
#include <vector>

constexpr int sampleRate = 44100;

// Writes samples (nominally -1..1) as 16-bit PCM mono at sampleRate,
// scaled so that the loudest sample reaches `peak`.
void saveWav(const std::vector<double>& samples, const std::string& path, double peak = 0.8);
