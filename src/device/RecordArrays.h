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

/** A dynamic array of records whose reads hand out copies: getItem gives a default record
    for an index outside the array. set() and removeAndReturn() of juce::Array already
    append past the end, ignore a negative index and return a default record out of range. */
template <typename Record>
class RecordArray : public juce::Array<Record>
{
public:
    RecordArray() = default;
    RecordArray (const juce::Array<Record>& other) : juce::Array<Record> (other) {}
    RecordArray (juce::Array<Record>&& other) noexcept : juce::Array<Record> (std::move (other)) {}
    RecordArray (std::initializer_list<Record> items) : juce::Array<Record> (items) {}

    RecordArray& operator= (const juce::Array<Record>& other)
    {
        juce::Array<Record>::operator= (other);
        return *this;
    }

    RecordArray& operator= (juce::Array<Record>&& other) noexcept
    {
        juce::Array<Record>::operator= (std::move (other));
        return *this;
    }

    RecordArray& operator= (std::initializer_list<Record> items)
    {
        juce::Array<Record>::operator= (juce::Array<Record> (items));
        return *this;
    }

    Record getItem (int index) const { return getRecord (*this, index); }
};
