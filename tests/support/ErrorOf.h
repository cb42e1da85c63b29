#pragma once

#include <stdexcept>
#include <string>

// The message of the error of type Error that call throws, or "no error" when call
// returns. Errors of other types pass through to the test as they are.
template <typename Error = std::runtime_error, typename Call>
std::string errorOf(Call&& call)
{
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

// What std::unordered_map::at throws for a missing key: the std::out_of_range error of a
// lookup by a name that is not there.
inline const std::string missingKeyError = "invalid unordered_map<K, T> key";
