/*
 * Gives editor tests a controller with no unit attached: prepare builds it, selects a made-up unit
 * and writes parameters, cabinet records and user slots straight into the state the editor reads.
 * openEditor then puts a KRComponent over that state and hands it the recorder, so parameter edits
 * end up as number and value pairs in Recorder::sent. SetUp already prepares product type 1; a
 * test for another model calls prepare again before openEditor. Instance B's parameters sit
 * parametersPerInstance above A's.
 */
#pragma once

#include "support/ControllerFixture.h"

#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "device/ParameterTables.h"
#include "screens/kr/KRComponent.h"
#include "ui/ParameterSender.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <memory>
#include <vector>

/** A controller whose mirror holds a KR-404 family unit's state, and editors over
    it whose edits land in a recorder instead of the USB writer. */
class KREditorFixture : public ControllerFixture
{
protected:
    struct Recorder : ParameterSender
    {
        void sendParameter (int number, int value) override { sent.push_back ({ number, value }); }
        std::vector<std::pair<int, int>> sent;
    };

    void SetUp() override { prepare (1); }

    void TearDown() override
    {
        /* currentModifiers is static, so a Shift set by one test would still be held in the next. */
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        ControllerFixture::TearDown();
    }

    /** A unit of that model with every per-instance parameter at its default on both
        instances, a cabinet in slot 0 (guitar) and slot 2 (bass), two user slots. */
    MainTraitement& prepare (int productType)
    {
        auto& c = buildController();
        c.stopTimer (MainTraitement::watchdogTimerId);
        c.stopTimer (MainTraitement::deviceListTimerId);
        c.selectUnit ("K1", productType, "Rig", "/dev/k1");
        c.mReconnectRequested = 0;

        for (int row = 0; row < parametersPerInstance; ++row)
        {
            const auto& parameterRow = kr404ParameterTable[(size_t) row];
            setParameterFromDevice (parameterRow.id, parameterRow.deviceDefault);
            setParameterFromDevice (parameterRow.id + parametersPerInstance, parameterRow.deviceDefault);
        }

        for (int n : { 0, 1, 17 })
            setBoth (n, 1);

        /* Miking mode 1, cabinet slot 0 and microphone 2 on both instances. This has to follow the
           loop over the table, which would put the defaults back. */
        setBoth (7, 1);
        setBoth (8, 0);
        setBoth (10, 2);
        setCabinet (0, "Green 412", 0);
        setCabinet (2, "Bass 810", 1);
        setUserSlot (0, "My Room");
        setUserSlot (1, "Hall");
        return c;
    }

    static void setBoth (int number, int value)
    {
        setParameterFromDevice (number, value);
        setParameterFromDevice (number + parametersPerInstance, value);
    }

    static void setCabinet (int slot, const char* name, int bass)
    {
        /* The name is copied without a terminator; the zero fill before it is what ends the name.
           Byte 63 tells a bass cabinet (1) from a guitar one (0). */
        auto& bytes = MainTraitement::getInstance()->mKRCabinetSlots[(size_t) slot].bytes;
        bytes.fill (0);
        bytes[0] = 1;
        std::memcpy (bytes.data() + 3, name, std::strlen (name));
        bytes[61] = 2;
        bytes[63] = (uint8_t) bass;

        /* Microphone names lie 12 bytes apart from byte 84, with one further byte each from byte
           76. For k = 5 the name starts at byte 144 and byte 81 becomes 5 % 4 = 1. */
        for (int k = 0; k < 8; ++k)
        {
            const auto mic = "Mic " + juce::String (k);
            std::memcpy (bytes.data() + 84 + 12 * k, mic.toRawUTF8(), (size_t) mic.length());
            bytes[(size_t) (76 + k)] = (uint8_t) (k % 4);
        }
    }

    static void setUserSlot (int slot, const char* name)
    {
        auto& bytes = MainTraitement::getInstance()->mUserImpulseSlots[0][(size_t) slot].bytes;
        bytes.fill (0);
        bytes[0] = 1;
        std::memcpy (bytes.data() + 3, name, std::strlen (name));
    }

    /** An editor with its timers stopped (the test runs the passes) and a ready reader. */
    std::unique_ptr<KRComponent> openEditor (int currentInstance = 0)
    {
        MainTraitement::getInstance()->mCurrentInstance = currentInstance;
        auto editor = std::make_unique<KRComponent> (&recorder);
        editor->stopTimer (KRComponent::refreshTimer);
        editor->stopTimer (KRComponent::slowTimer);
        editor->readerReady = [] { return true; };
        return editor;
    }

    template <typename Type>
    static Type& control (KRComponent& editor, const juce::String& name)
    {
        auto* c = dynamic_cast<Type*> (editor.findControl (name));

        if (c == nullptr)
            throw std::runtime_error (("no control " + name).toStdString());

        return *c;
    }

    static bool visible (KRComponent& editor, const juce::String& name)
    {
        auto* c = editor.findControl (name);
        return c != nullptr && c->isVisible();
    }

    Recorder recorder;
};
