#pragma once

// What the local manifest holds after a file's TAB: the digest, or the words of the steps that
// failed. Such words never equal a published MD5, so the file is fetched again.

#include <string>
#include <vector>

struct Md5Steps {
    bool opened = true;          // the file could be opened for reading
    bool contextAcquired = true; // crypto provider
    bool hashCreated = true;     // MD5 hash object
    bool sizeRead = true;
    bool contentRead = true;
    bool contentHashed = true;
    bool lengthRead = true;            // digest length
    std::vector<unsigned char> digest; // empty when it could not be fetched
};

// "CalculateMd5Worry\n" alone when the file could not be opened; otherwise the words of the
// failing steps in step order, each with its LF, then the digest as lower-case hexadecimal and LF
// when it was fetched.
std::string Md5ManifestText(const Md5Steps& steps);
