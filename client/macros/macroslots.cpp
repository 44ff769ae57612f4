/*
 * Keeps thirty slot records in a fixed array, reached by a 1-based k mapped to index k-1. Any k
 * outside 1..30 reads as null, empty or false, and writes to it are ignored. A slot is reserved
 * with setBusy, filled with setObject and named with setName, and take empties it. freed is
 * emitted from setBusy and take only when the slot ends up with no object and no reservation;
 * setObject emits nothing.
 */
#include "macroslots.h"

#include "macroclass.h"

MacroSlots::MacroSlots(QObject *parent) : QObject(parent) {}

MacroClass *MacroSlots::object(int k) const
{
    return inRange(k) ? m_slots[std::size_t(k - 1)].object.data() : nullptr;
}

QString MacroSlots::name(int k) const
{
    return inRange(k) ? m_slots[std::size_t(k - 1)].name : QString();
}

bool MacroSlots::isFree(int k) const
{
    // Both conditions are needed: a reserved slot with no object yet still counts as occupied, so
    // firstFree will not hand it out twice.
    return inRange(k) && !m_slots[std::size_t(k - 1)].object && !m_slots[std::size_t(k - 1)].busy;
}

bool MacroSlots::isBusy(int k) const
{
    return inRange(k) && m_slots[std::size_t(k - 1)].busy;
}

int MacroSlots::firstFree() const
{
    for (int k = 1; k <= Count; ++k) {
        if (isFree(k))
            return k;
    }
    return 0;
}

bool MacroSlots::allFree() const
{
    return occupiedCount() == 0;
}

int MacroSlots::occupiedCount() const
{
    int count = 0;
    for (int k = 1; k <= Count; ++k)
        count += isFree(k) ? 0 : 1;
    return count;
}

int MacroSlots::slotOf(const MacroClass *object) const
{
    if (!object)
        return 0;
    for (int k = 1; k <= Count; ++k) {
        if (m_slots[std::size_t(k - 1)].object == object)
            return k;
    }
    return 0;
}

void MacroSlots::setBusy(int k, bool busy)
{
    if (!inRange(k))
        return;
    m_slots[std::size_t(k - 1)].busy = busy;
    if (isFree(k))
        emit freed(k);
}

void MacroSlots::setObject(int k, MacroClass *object)
{
    if (inRange(k))
        m_slots[std::size_t(k - 1)].object = object;
}

void MacroSlots::setName(int k, const QString &name)
{
    // Setting the same name again emits nothing.
    if (!inRange(k) || m_slots[std::size_t(k - 1)].name == name)
        return;
    m_slots[std::size_t(k - 1)].name = name;
    emit nameChanged(k, name);
}

MacroClass *MacroSlots::take(int k)
{
    if (!inRange(k))
        return nullptr;
    MacroClass *object = m_slots[std::size_t(k - 1)].object.data();
    m_slots[std::size_t(k - 1)].object = nullptr;
    if (isFree(k))
        emit freed(k);
    return object;
}
