#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

class MacroClass;

// The thirty macro slots M1 ... M30. Slot k (1-based) holds the object of the macro running in
// it, or nothing; its reservation flag (MacroSlotBusy) is set only while the dispatcher is
// starting a macro in it; its name is the slot-name record (the running-macros window's
// ThreadLabel(k)): the name the macro was started under, kept until its end has been handled.
// A slot is free when it holds no object and is not reserved.
class MacroSlots : public QObject
{
    Q_OBJECT

public:
    static constexpr int Count = 30;

    explicit MacroSlots(QObject *parent = nullptr);

    // The object in slot k (1..Count); null when the slot holds none.
    MacroClass *object(int k) const;
    // The slot-name record of slot k.
    QString name(int k) const;
    bool isFree(int k) const;
    bool isBusy(int k) const;
    // The lowest free slot; 0 when every slot is occupied or reserved.
    int firstFree() const;
    // No slot holds an object or is reserved.
    bool allFree() const;
    int occupiedCount() const;
    // The slot holding object; 0 when none does.
    int slotOf(const MacroClass *object) const;

    void setBusy(int k, bool busy);
    void setObject(int k, MacroClass *object);
    void setName(int k, const QString &name);
    // Empties slot k's variable and returns what it held (the caller deletes it).
    MacroClass *take(int k);

signals:
    // Slot k's name record changed (a macro started in it, or its end was handled).
    void nameChanged(int k, const QString &name);
    // Slot k became free.
    void freed(int k);

private:
    struct Slot
    {
        QPointer<MacroClass> object;
        bool busy = false; // MacroSlotBusy(k)
        QString name;      // ThreadLabel(k)
    };
    static bool inRange(int k) { return k >= 1 && k <= Count; }

    std::array<Slot, Count> m_slots;
};
