#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// What the button dialog keeps: each main button's assignment (table Buttons: label, macro,
// hidden) and its multi-state rules (table ButtonMultiState: when an area reaches a preset, or a
// custom code is heard, the button takes a label, a colour and its next macro). Every value is a
// bound parameter; a write of several rows is one transaction.
class ButtonAssignments
{
public:
    // The width of Buttons.Buttonlabel.
    static constexpr int LabelWidth = 50;
    // The colour of button faces as the rules store it: the system colour, not an RGB value.
    static constexpr qint64 ButtonFace = 0x8000000F;

    struct Assignment
    {
        bool exists = false;
        bool invisible = false;
        QString label; // the stored label, whatever a rule shows on the button now
        QString macro; // "" when none
    };
    // One entry per distinct macro name, keyed by the largest Macro_ID of that name.
    struct MacroEntry
    {
        QString name;
        qint64 id = 0;
    };
    struct CustomCode
    {
        QString name;
        qint64 id = 0;
    };
    struct Rule
    {
        qint64 id = 0;
        QString trigger; // "Area 5(Lobby) to Preset3(Evening)", "Custom Code: Door"
        QString label;
        QString macro;
        qint64 colour = ButtonFace;
    };
    // A rule's trigger: an area and a preset, or a custom code.
    struct Trigger
    {
        std::optional<int> area;
        std::optional<int> preset;
        std::optional<qint64> customCode;
        bool isComplete() const { return (area && preset) || customCode; }
    };
    enum class Write
    {
        Done,
        NoTrigger, // neither an area and a preset nor a custom code
        Duplicate, // the button already has a rule for that trigger
        Failed,    // the reason in lastError()
    };

    explicit ButtonAssignments(const QSqlDatabase &db) : m_db(db) {}

    Assignment assignment(int buttonIndex) const;
    QList<MacroEntry> macros() const;
    QList<CustomCode> customCodes() const;

    // Hidden: only Invisible is written (label and macro stay as stored). Shown: the label, and
    // the macro when one is given (without one the stored macro stays), and Invisible false.
    bool save(int buttonIndex, bool hide, const QString &label, std::optional<qint64> macroId);
    // The button's row and every rule of the button, in one transaction.
    bool remove(int buttonIndex);

    QList<Rule> rules(int buttonIndex) const;
    Write addRule(int buttonIndex, const Trigger &trigger, const QString &label, qint64 macroId,
                  qint64 colour);
    bool deleteRule(qint64 ruleId);

    // The grid's text of a trigger.
    static QString triggerText(const QVariant &area, const QString &areaName, const QVariant &preset,
                               const QString &presetName, const QString &customCodeName);

    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString &error) const;

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
