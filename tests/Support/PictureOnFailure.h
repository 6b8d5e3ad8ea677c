// Keeps the picture a drawing test looked at when the test has failed: written
// as PNG to the folder named by ZEK_TEST_ARTIFACTS (else the test temporary
// folder), and its path printed with the failure.
#pragma once

#include "Tools/RenderLook/LookPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ZEK::Test {

inline void KeepPictureOnFailure(const Tools::LookPicture& picture, const std::string& name)
{
    if (!::testing::Test::HasFailure()) {
        return;
    }
    const char* folder = std::getenv("ZEK_TEST_ARTIFACTS");
    std::string path = folder && *folder ? std::string(folder) + "/" : ::testing::TempDir();
    path += name + ".png";
    std::string error;
    if (Tools::WritePicturePng(picture, path, error)) {
        ADD_FAILURE() << "the picture is kept in " << path;
    } else {
        ADD_FAILURE() << "the picture could not be kept: " << error;
    }
}

} // namespace ZEK::Test
