#include "device/MainTraitement.h"

CabinetRecord MainTraitement::getPreviewCabinetRecord() const
{
    // The preview's name and record are replaced together by the download's listener.
    const juce::ScopedLock sl (mPreviewNameLock);
    return mPreviewCabinet;
}
