// KorError: the program's one exception type, carrying a VB error number,
// its description and the source that raised it.
#pragma once
#include <stdexcept>
#include <string>

class KorError : public std::runtime_error {
public:
    KorError(int number, std::string description, std::string source = {})
        : std::runtime_error(description), number_(number),
          description_(std::move(description)), source_(std::move(source)) {}

    int number() const { return number_; }
    const std::string& description() const { return description_; }
    const std::string& source() const { return source_; }

    // VB's own texts for its run-time error numbers; other numbers get VB's
    // text for an undefined error.
    static std::string standardDescription(int number);
    static KorError standard(int number, std::string source = {}) {
        return KorError(number, standardDescription(number), std::move(source));
    }

    // The exception in flight as a KorError, for catch (...) blocks: a KorError
    // as it is, the standard library's errors as the VB errors they stand for
    // (out of memory 7, out of range 9, overflow 6, invalid argument 5), any
    // other exception as error 51. Call only inside a catch block.
    static KorError fromCurrentException();

private:
    int number_;
    std::string description_;
    std::string source_;
};
