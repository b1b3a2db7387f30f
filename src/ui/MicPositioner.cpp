#include "ui/MicPositioner.h"

#include "device/MainTraitement.h"
#include "files/CabinetPackage.h"
#include "files/ComputerCabinets.h"
#include "files/NameRules.h"
#include "files/RegularFile.h"
#include "resources/EmbeddedResources.h"
#include "ui/EmbeddedArt.h"

namespace
{
    constexpr int fadeMs = 200;
    constexpr float dynamicMicMaxAngle = 0.87266463f; // 50 degrees
    constexpr const char* micPictures[] = { "mic_cond2_png", "mic_dyn2_png", "mic_ribb2_png", "mic_def2_png" };
    constexpr int standHeadRows = 63;

    enum GeometryIndex { hauteur, hauteurCm, offsetY, crdMicX, crdMicY, crdMicXBack, crdMicYBack };

    juce::MemoryBlock fileBytesOr (const juce::File& file, const char* fallback)
    {
        juce::MemoryBlock bytes;

        if (file.existsAsFile() && RegularFile::read (file, bytes, CabinetPackage::maxUnpackedSize) && bytes.getSize() > 0)
            return bytes;

        return getEmbeddedResourceBytes (fallback);
    }

    juce::File cabinetFolderFile (const juce::String& name, const juce::String& suffix)
    {
        // Names become file names only when they are safe ones.
        if (! NameRules::isUsableFileName (name))
            return {};

        return gCabinetFolder.getChildFile (name + suffix);
    }
}

MicPositioner::MicPositioner()
{
    mRoomOffImage = EmbeddedArt::findImage ("reverb_off_simu_png");
    mStandImage = EmbeddedArt::findImage ("mic_stand_png");
    mMicImage = EmbeddedArt::findImage (micPictures[mMicKind]);
    mTrapezoidLayer.setImage (EmbeddedArt::findImage ("trapeze_png"));

    for (auto* layer : { &mRoomLayerA, &mRoomLayerB })
    {
        layer->setImage (mRoomOffImage);
        layer->setImagePlacement (juce::RectanglePlacement::stretchToFit);
        layer->setInterceptsMouseClicks (false, false);
    }

    mTrapezoidLayer.setImagePlacement (juce::RectanglePlacement::stretchToFit);
    mTrapezoidLayer.setInterceptsMouseClicks (false, false);
    mCompositeLayer.setImagePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop
                                       | juce::RectanglePlacement::doNotResize);

    addChildComponent (mRoomLayerA);
    addAndMakeVisible (mRoomLayerB);
    addAndMakeVisible (mTrapezoidLayer);
    addAndMakeVisible (mCompositeLayer);
    mCompositeLayer.addMouseListener (this, false);
    setBufferedToImage (true);
}

MicPositioner::~MicPositioner()
{
    mAnimator.cancelAllAnimations (false);
    mCompositeLayer.removeMouseListener (this);
}

//==============================================================================
int MicPositioner::productType() const
{
    if (auto* controller = MainTraitement::getInstance())
        return controller->mProductType.load();

    return 0;
}

juce::Image MicPositioner::decodedPicture (const juce::MemoryBlock& bytes) const
{
    if (bytes.isEmpty())
        return {};

    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

std::array<int, CabinetRecord::geometrySize> MicPositioner::drawnGeometry() const
{
    if (mCabinet.geometry[hauteur] <= 0 || mCabinet.geometry[hauteurCm] <= 0)
        return defaultGeometry;

    return mCabinet.geometry;
}

float MicPositioner::pixelsPerPicturePixel() const
{
    const auto g = drawnGeometry();
    return (float) g[hauteurCm] / (float) g[hauteur] * 1.6f;
}

float MicPositioner::speakerLift() const
{
    const auto g = drawnGeometry();
    const auto r = pixelsPerPicturePixel();
    const auto ym = (float) (mBackView != 0 ? g[crdMicYBack] : g[crdMicY]);
    return (float) g[offsetY] * r - 30.0f - ym * r;
}

void MicPositioner::computeDragArea()
{
    const auto d = speakerLift();
    mDragRight = s (356.0f);
    mDragTopLeft = s (302.0f);
    mDragBottomLeft = s (70.0f);
    mDragTop = juce::roundToInt ((268.0f - d) * mScale) + 20;
    mDragBottom = juce::roundToInt ((336.0f - d) * mScale) + 40;
    mTopWidth = mDragRight - mDragTopLeft;
    mBottomWidth = mDragRight - mDragBottomLeft;
    mDragHeight = mDragBottom - mDragTop;
}

int MicPositioner::rowWidthAt (int y) const
{
    if (mDragHeight == 0)
        return mTopWidth;

    return juce::roundToInt ((float) (y - mDragTop) * (float) (mBottomWidth - mTopWidth) / (float) mDragHeight + (float) mTopWidth);
}

//==============================================================================
void MicPositioner::loadCabinet (CabinetRecord record)
{
    CabinetRecord listed;

    if (ComputerCabinets::findByName (record.name, listed))
    {
        record.pictureF = listed.pictureF;
        record.pictureT = listed.pictureT;
        record.pictureB = listed.pictureB;
        record.geometry = listed.geometry;
        mCabinet = record;
    }
    else
    {
        mCabinet = record;
        const auto package = cabinetFolderFile (record.name, ".vkcab");
        const auto root = package == juce::File() ? nullptr : CabinetPackage::parseFile (package);

        if (root != nullptr)
        {
            mCabinet.pictureF = fileBytesOr (cabinetFolderFile (record.name, "F"), "cabimgdefault_png");
            mCabinet.pictureT = fileBytesOr (cabinetFolderFile (record.name, "T"), "cabimgdefault_t_png");
            mCabinet.pictureB = fileBytesOr (cabinetFolderFile (record.name, "B"), "cabimgdefault_b_png");
            mCabinet.geometry = CabinetPackage::readGeometry (*root);
        }
        else
        {
            mCabinet.geometry = defaultGeometry;
            mCabinet.pictureF = getEmbeddedResourceBytes ("cabimgdefault_png");
            mCabinet.pictureT = getEmbeddedResourceBytes ("cabimgdefault_t_png");
            mCabinet.pictureB = getEmbeddedResourceBytes ("cabimgdefault_b_png");
        }
    }

    selectCabinetSlot (mSlot, mInstance);
    setCabinetInfo (mCabinet);
}

void MicPositioner::showCabinetRecord (const CabinetRecord& record)
{
    mInstance = 2;
    CabinetRecord shown;
    shown.name = record.name;
    shown.size = record.size;
    shown.instrument = record.instrument;
    shown.open = record.open;
    shown.geometry = record.geometry;
    shown.pictureF = record.pictureF;
    shown.pictureT = record.pictureT;
    shown.pictureB = record.pictureB;
    shown.description = record.description;
    shown.date = record.date;
    selectCabinetSlot (mSlot, 2);
    setCabinetInfo (shown);
}

void MicPositioner::setCabinetInfo (CabinetRecord record)
{
    mCabinet = std::move (record);

    if (mCabinet.name == mShownName && mCabinet.size == mShownId && mCabinet.instrument == mShownId2
        && mCabinet.open == mShownFlag)
        return;

    mShownName = mCabinet.name;
    mShownId = mCabinet.size;
    mShownId2 = mCabinet.instrument;
    mShownFlag = mCabinet.open;
    mFrontPicture = decodedPicture (mCabinet.pictureF);
    mBackPicture = decodedPicture (mCabinet.pictureB);
    loadViewPicture();
    updateLayout();
    pixelsFromValues();
    renderComposite();
}

void MicPositioner::selectCabinetSlot (int slot, int instance)
{
    MicrophoneEntry entry;

    if (auto* controller = MainTraitement::getInstance())
        if (juce::isPositiveAndBelow (instance, MicrophoneTable::numBlocks)
            && juce::isPositiveAndBelow (slot, MicrophoneTable::microphonesPerBlock))
            entry = controller->mMicrophoneTable.at (instance, slot);

    auto kind = juce::jlimit (0, 3, entry.kind);
    mSlot = slot;

    if (kind == mMicKind && instance == mInstance && instance != 2)
        return;

    mInstance = instance;
    mMicKind = entry.name.isEmpty() ? 1 : kind;
    mMicImage = EmbeddedArt::findImage (micPictures[mMicKind]);
    updateLayout();
    renderComposite();
}

void MicPositioner::setMicImageIndex (int kind)
{
    if (kind == mMicKind || ! juce::isPositiveAndBelow (kind, 4))
        return;

    mMicKind = kind;
    mMicImage = EmbeddedArt::findImage (micPictures[mMicKind]);
    updateLayout();
    renderComposite();
}

void MicPositioner::setBackView (int back)
{
    if (back == mBackView)
        return;

    mBackView = back;
    loadViewPicture();
    updateLayout();
    pixelsFromValues();
    renderComposite();
}

void MicPositioner::setPosition (float position)
{
    position = juce::jlimit (0.0f, 1.0f, position);

    if (position == mPosition)
        return;

    mPosition = position;
    pixelsFromValues();
}

void MicPositioner::setDistance (float distance)
{
    distance = juce::jlimit (0.0f, 1.0f, distance);

    if (distance == mDistance)
        return;

    mDistance = distance;
    pixelsFromValues();
}

void MicPositioner::setRoomImage (const juce::Image& image)
{
    mRoomImage = image;

    if (mRoomShown)
        crossFadeRoom();
}

void MicPositioner::setRoomShown (bool shown)
{
    if (shown == mRoomShown)
        return;

    mRoomShown = shown;
    crossFadeRoom();
}

juce::Image MicPositioner::getThumbnailImage() const
{
    return decodedPicture (mCabinet.pictureT);
}

void MicPositioner::addListener (Listener* listener)
{
    if (listener != nullptr)
        mListeners.addIfNotAlreadyThere (listener);
}

void MicPositioner::removeListener (Listener* listener)
{
    mListeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void MicPositioner::loadViewPicture()
{
    if (mShownName.isEmpty())
    {
        mViewPicture = {};
        return;
    }

    const auto back = mBackView != 0;
    const auto file = cabinetFolderFile (mShownName, back ? "B" : "F");
    juce::MemoryBlock bytes;
    mViewPicture = file.existsAsFile() && RegularFile::read (file, bytes, CabinetPackage::maxUnpackedSize)
                     ? juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize())
                     : juce::Image();

    if (! mViewPicture.isValid())
        mViewPicture = EmbeddedArt::findImage (back ? "cabimgdefault_b_png" : "cabimgdefault_png");
}

void MicPositioner::pixelsFromValues()
{
    const auto dy = juce::roundToInt (mDistance * (float) mDragHeight);
    const auto row = mDragHeight == 0 ? mTopWidth
                                      : juce::roundToInt ((float) (mBottomWidth - mTopWidth) * (float) dy / (float) mDragHeight + (float) mTopWidth);
    mMicX = mDragRight - juce::roundToInt ((float) row * mPosition);
    mMicY = mDragTop + dy;
    updateLayout();
}

void MicPositioner::valuesFromPixels()
{
    mDistance = mDragHeight == 0 ? 0.0f : (float) (mMicY - mDragTop) / (float) mDragHeight;
    const auto width = rowWidthAt (mMicY);
    mPosition = width == 0 ? 0.0f : (float) (mDragRight - mMicX) / (float) width;

    const juce::Component::SafePointer<MicPositioner> alive (this);

    for (int i = mListeners.size(); --i >= 0;)
    {
        if (auto* listener = mListeners[i])
            listener->micPositionChanged (this);

        if (alive == nullptr)
            return;
    }

    updateLayout();
}

void MicPositioner::updateLayout()
{
    computeDragArea();
    const auto sz = (mDistance * 0.2f + 0.4f) * 2.0f * mScale;
    const auto angle = mMicKind == 1 ? mPosition * dynamicMicMaxAngle : 0.0f;
    const auto w = (float) mMicImage.getWidth();
    const auto h = (float) mMicImage.getHeight();

    mMicTransform = juce::AffineTransform::rotation (angle, w / 2.0f, h / 2.0f)
                        .scaled (sz)
                        .translated ((float) mMicX - sz * w / 2.0f,
                                     (float) (mMicY - juce::roundToInt (20.0f * mDistance) - 20) - 0.55f * sz * h / 2.0f);

    const auto d = speakerLift();
    mStandBounds[0] = mMicX - s (50.0f * mDistance + 100.0f);
    mStandBounds[1] = juce::roundToInt ((230.0f - (float) juce::roundToInt (d) + 48.0f * mDistance) * mScale);
    mStandBounds[2] = juce::roundToInt ((float) mStandImage.getWidth() * sz);
    mStandBounds[3] = juce::roundToInt ((float) mStandImage.getHeight() * sz);
    renderComposite();
}

void MicPositioner::renderComposite()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    if (! mComposite.isValid() || mComposite.getWidth() != getWidth() || mComposite.getHeight() != getHeight())
        mComposite = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);

    mComposite.clear (mComposite.getBounds());

    if (mScale > 0.0f && mShownName.isNotEmpty())
    {
        juce::Graphics g (mComposite);
        const auto geometry = drawnGeometry();
        const auto r = pixelsPerPicturePixel();
        const auto model = productType();
        const auto back = mBackView != 0;
        const auto& own = back ? mBackPicture : mFrontPicture;
        const auto picture = own.isValid() ? own : mViewPicture;

        if (picture.isValid())
        {
            auto left = juce::roundToInt ((356.0f - (float) geometry[back ? crdMicXBack : crdMicX] * r) * mScale);

            if (back ? (model != 3 && model != 4) : (model == 1 || model == 6))
                left += s (2.0f);

            g.drawImage (picture, left, juce::roundToInt ((290.0f - (float) geometry[offsetY] * r) * mScale),
                         juce::roundToInt ((float) picture.getWidth() * mScale * r),
                         juce::roundToInt ((float) picture.getHeight() * mScale * r),
                         0, 0, picture.getWidth(), picture.getHeight());
        }

        if (mMicImage.isValid())
            g.drawImageTransformed (mMicImage, mMicTransform);

        if (mStandImage.isValid() && mStandImage.getHeight() > standHeadRows + 1)
        {
            const auto sz = (mDistance * 0.2f + 0.4f) * 2.0f * mScale;
            const auto lift = speakerLift() * mScale;
            const auto x = mStandBounds[0], y = mStandBounds[1], w = mStandBounds[2], h = mStandBounds[3];
            const auto standW = mStandImage.getWidth(), standH = mStandImage.getHeight();
            const auto head = juce::roundToInt ((float) standHeadRows * sz);

            g.drawImage (mStandImage, x, y, w, head, 0, 0, standW, standHeadRows);

            if (lift > 0.0f)
                g.drawImage (mStandImage, x, y + head, w, juce::roundToInt (lift), 0, standHeadRows, standW, 1);

            g.drawImage (mStandImage, x, y + juce::roundToInt (lift + (float) standHeadRows * sz), w,
                         h - juce::roundToInt ((float) (standHeadRows + 1) * sz),
                         0, standHeadRows + 1, standW, standH - standHeadRows - 1);
        }
    }

    mCompositeLayer.setImage (mComposite);
    mCompositeLayer.repaint();
}

void MicPositioner::resized()
{
    computeDragArea();
    const auto vanta = productType() == 3 || productType() == 4;

    for (auto* layer : { &mRoomLayerA, &mRoomLayerB, &mTrapezoidLayer })
        layer->setBounds (vanta ? getLocalBounds() : juce::Rectangle<int>());

    mTrapezoidLayer.setVisible (vanta);
    mShownRoomLayer->setVisible (vanta);
    mCompositeLayer.setBounds (getLocalBounds());
    mComposite = juce::Image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
    loadViewPicture();
    pixelsFromValues();
    crossFadeRoom();
}

void MicPositioner::crossFadeRoom()
{
    mHiddenRoomLayer->setImage (mRoomShown ? mRoomImage : mRoomOffImage);
    mAnimator.cancelAnimation (mHiddenRoomLayer, true);
    mAnimator.cancelAnimation (mShownRoomLayer, true);
    mAnimator.fadeOut (mShownRoomLayer, fadeMs);
    mAnimator.fadeIn (mHiddenRoomLayer, fadeMs);
    std::swap (mShownRoomLayer, mHiddenRoomLayer);
}

//==============================================================================
bool MicPositioner::insideGrabSquare (juce::Point<int> p) const
{
    const auto cx = mMicX - s (20.0f);
    const auto cy = mMicY - s (20.0f) - juce::roundToInt (20.0f * mDistance) - 10;
    const auto half = s (100.0f);
    return std::abs (p.x - cx) <= half && std::abs (p.y - cy) <= half;
}

void MicPositioner::mouseMove (const juce::MouseEvent& e)
{
    const auto hand = isEnabled() && insideGrabSquare (e.getEventRelativeTo (this).getPosition());
    mCompositeLayer.setMouseCursor (hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void MicPositioner::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! e.mods.isLeftButtonDown())
        return;

    const auto p = e.getEventRelativeTo (this).getPosition();
    mGrabOffsetX = mMicX - p.x;
    mGrabOffsetY = mMicY - p.y;
    mDragging = insideGrabSquare (p);
}

void MicPositioner::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! mDragging)
        return;

    const auto p = e.getEventRelativeTo (this).getPosition();
    mMicY = juce::jlimit (mDragTop, mDragBottom, p.y + mGrabOffsetY);
    mMicX = juce::jlimit (mDragRight - rowWidthAt (mMicY), mDragRight, p.x + mGrabOffsetX);
    valuesFromPixels();
}

void MicPositioner::mouseUp (const juce::MouseEvent&)
{
    mDragging = false;
}
