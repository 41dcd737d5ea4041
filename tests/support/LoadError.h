// The text a failed load shows the user, or "(loaded)" when the file loads.
#pragma once

#include <exception>
#include <string>

#include "engine/formats/TabularEngine.h"

inline std::string loadError(const std::string& path) {
    try {
        TabularEngine::loadFile(path);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(loaded)";
}
