// Planes to and from a Python reference: the test writes its input as raw
// float32, the script writes its results as raw float64.
#pragma once
#include <fstream>
#include <string>
#include <vector>

#include "oracle.h"

namespace fporacle {

// Runs script with the names IN (path of the float32 input) and OUT (path
// the script writes float64 results to) defined, and returns those results.
inline std::vector<double> run(const std::vector<float>& input, const std::string& script) {
    const std::string in = oracle::tempPath("in.f32"), out = oracle::tempPath("out.f64");
    {
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size() * sizeof(float)));
    }
    oracle::runPython("import numpy as np\nIN = '" + in + "'\nOUT = '" + out + "'\n" + script);
    std::ifstream f(out, std::ios::binary | std::ios::ate);
    std::vector<double> result(size_t(f.tellg()) / sizeof(double));
    f.seekg(0);
    f.read(reinterpret_cast<char*>(result.data()), std::streamsize(result.size() * sizeof(double)));
    std::remove(in.c_str());
    std::remove(out.c_str());
    return result;
}

}  // namespace fporacle
