// Descriptions that cameras and phones write into every picture they take
// ("OLYMPUS DIGITAL CAMERA", "SONY DSC"): they say nothing about the picture,
// so a caption's {description} leaves them out.
#pragma once

#include <string>

// True for a description that is only such a maker's phrase, or only spaces.
bool IsCameraBoilerplate(const std::string& description);
