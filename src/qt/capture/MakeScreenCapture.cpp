/*
 * Returns the first capture way that suits the session; Qt's grab is the fallback.
 */
#include "capture/MakeScreenCapture.h"

#include "capture/ScreenCapturePicture.h"
#include "capture/ScreenCaptureQt.h"
#include "capture/ScreenCaptureX11.h"

std::unique_ptr<ScreenCapture> MakeScreenCapture() {
    if (auto picture = MakePictureCapture()) return picture;
    if (auto x11 = MakeX11Capture()) return x11;
    return std::make_unique<ScreenCaptureQt>();
}
