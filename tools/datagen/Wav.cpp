/*
 * Scales samples to a chosen peak and encodes them in memory as a 44-byte RIFF/WAVE header
 * followed by little-endian 16-bit PCM, then passes the bytes to replaceFile so the file on disk
 * is replaced whole.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "ReplaceFile.h"

namespace {

void put16(std::string& out, uint32_t v)
{
    // Little-endian, low byte first, as WAV requires.
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

void saveWav(const std::vector<double>& samples, const std::string& path, double peak)
{
    double loudest = 0;
    for (double s : samples)
        loudest = std::max(loudest, std::abs(s));
    // Silent input gets gain 0 rather than dividing by zero, and is written as zeros.
    const double gain = loudest > 0 ? peak / loudest : 0;

    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out += "RIFF";
    // The RIFF size counts everything after these 8 bytes: the 36 header bytes that follow plus
    // the data.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, sampleRate);
    // Byte rate and then block align: two bytes per mono frame.
    put32(out, sampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (double s : samples) {
        const long v = std::lround(std::clamp(s * gain, -1.0, 1.0) * 32767);
        // Clamping keeps v within -32767..32767, and the int16_t cast then mask yields its
        // two's-complement bits.
        put16(out, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF);
    }

    replaceFile(path, [&](const std::string& temporary) {
        std::ofstream file(temporary, std::ios::binary);
        file.write(out.data(), static_cast<std::streamsize>(out.size()));
        file.close();
        // Checked after close so a failed flush is caught too.
        if (!file)
            throw std::runtime_error("Failed to write " + path);
    });
}
