#pragma once

#include "ui/ParameterSender.h"

/** Hands edits to the USB writer's parameter mailbox. */
class UsbParameterSender : public ParameterSender
{
public:
    void sendParameter (int number, int value) override;

    /** The one sender the screens share. */
    static UsbParameterSender& getInstance();
};
