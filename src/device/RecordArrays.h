#pragma once

#include <juce_core/juce_core.h>

// The record arrays hand out copies, never references, so that a reader keeps a
// consistent record while the array changes under it.

/** A copy of the element at index; an index outside the array gives a default record. */
template <typename Record>
Record getRecord (const juce::Array<Record>& array, int index)
{
    if (juce::isPositiveAndBelow (index, array.size()))
        return array.getReference (index);

    return Record();
}

/** A copy of the last element, or a default record when the array is empty. */
template <typename Record>
Record getLastRecord (const juce::Array<Record>& array)
{
    return getRecord (array, array.size() - 1);
}

/** Replaces the element at index; at or past the end the record is appended, and a
    negative index changes nothing. */
template <typename Record>
void setRecord (juce::Array<Record>& array, int index, const Record& record)
{
    if (index < 0)
        return;

    if (index < array.size())
        array.set (index, record);
    else
        array.add (record);
}
