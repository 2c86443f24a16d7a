#pragma once
// Where the tests find what the project ships for them.
#include <string>

namespace tw::test {

// The sample drawings and stencils from public repositories (tests/samples).
inline const std::string kSamples = TW_SAMPLES_DIR;
// The project's own source folder (scripts the tests run).
inline const std::string kSourceDir = TW_SOURCE_DIR;

inline std::string samplePath(const std::string& name) {
  return kSamples + "/" + name;
}

}  // namespace tw::test
