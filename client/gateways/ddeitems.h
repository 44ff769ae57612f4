#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// The items of the client's desktop-bus service and what a poke into each one does: recall a
// preset, ask an area for its preset, start a macro. Status items carry the last preset heard
// per area. Pure engine: the service that carries the conversations and the wiring that hands
// in the bus actions live elsewhere.
class DdeItems
{
public:
    struct Actions
    {
        std::function<void(int area, int preset)> goAreaPreset;
        std::function<void(int area)> askCurrentPreset;
        std::function<void(const QString &macro)> runMacro;
        // An item's text changed (the service advises its peers).
        std::function<void(const QString &item, const QString &text)> changed;
        // A request refused for a reason the peer cannot see (for the monitor).
        std::function<void(const QString &why)> refused;
    };

    // Longest text a peer may poke; longer pokes are refused whole.
    static constexpr int MaxPokeLength = 1024;

    explicit DdeItems(Actions actions);

    // Every item back to the text it has when the service starts.
    void reset();
    bool hasItem(const QString &item) const { return m_texts.contains(item); }
    QString text(const QString &item) const { return m_texts.value(item); }
    QStringList items() const { return m_texts.keys(); }

    // A peer wrote text into an item; false when there is no such item or the text is too long.
    bool poke(const QString &item, const QString &text);
    // The bus heard area in preset (status items; area 0 changes nothing).
    void presetHeard(int area, int preset);

private:
    void setText(const QString &item, const QString &text);
    void setArea(int area, const QString &item, const QString &value);
    void setAreaPreset(const QString &value);
    void requestAreaPreset(const QString &value);
    void macro(const QString &value);

    Actions m_actions;
    QHash<QString, QString> m_texts;
};
