#pragma once

/** Where an editor control's edits go: the unit's parameter mailbox in the
    program, a recorder in tests. */
class ParameterSender
{
public:
    virtual ~ParameterSender() = default;

    /** Asks the unit to take the raw value for the parameter number. */
    virtual void sendParameter (int number, int value) = 0;
};
