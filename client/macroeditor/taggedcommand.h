#pragma once

#include "macrolinepacket.h"

#include <QString>

// The working text of one macro line inside the editor: its kind's tag first, then the values.
// Built by the entry tabs and by the loader of a macro's lines, read back by the save. The kind
// is the tag the text starts with, and a text value (a media path, a macro, roll-call or custom
// code name) runs to the end of the text, so a path that holds another tag stays a path.
class TaggedCommand
{
public:
    enum class Kind
    {
        None,        // no tag: a line with a comment only
        Preset,      // "(CORVESSA:) (AREA:)a (PRESET:)p (FADE:)f"
        Channel,     // "(CORVESSA:) (AREA:)a (CHANNEL:)c (LEVEL:)l (FADE:)f"
        Delay,       // "(DELAY:)seconds"
        Media,       // "(WAV:)path"
        RollCall,    // "(ROLLCALL:)name"
        Custom,      // "(CUSTOM:)code name"
        SubMacro,    // "(SUBMACRO:)macro"
        EnableMacro, // "(ENABLEMACRO:)macro"
        DisableMacro,
        CancelMacro,
        Email,      // "(EMAIL:)Email_ID"
        Prismel,    // "(PRISMEL:) (LIGHTBOX:)box (CHANNEL:)channel (LEVEL:)PrismelChannelLevel_ID"
        PlanView,   // "(PLANVIEW:)path(KEY:)<TreeView_ID>key(FULLPATH:)path"
        StoredLine, // "(STOREDLINE:)MacroDetails_ID": a stored row kept exactly as it is
    };

    Kind kind = Kind::None;
    MacroLinePacket::Values bus; // preset and channel lines: the values as typed
    double delay = 0;            // seconds
    QString text;                // media path, roll-call, custom-code or macro name
    qint64 id = 0;               // e-mail, light-box level, plan view or stored row

    static TaggedCommand parse(const QString &command);

    // Builders: the texts as the entry tabs and the loader write them. Numbers are written in
    // plain decimal; fades and levels typed by the user are taken as typed.
    static QString preset(int area, int preset, const QString &fade);
    static QString channel(int area, int channel, const QString &level, const QString &fade);
    static QString delayLine(double seconds);
    static QString named(Kind kind, const QString &value);
    static QString email(qint64 emailId);
    static QString prismel(int box, const QString &channel, qint64 levelId);
    static QString planView(const QString &path, qint64 treeViewId);
    static QString storedLine(qint64 macroDetailsId);

    // A number in plain decimal, as the texts carry it (1.5, 5405, 0.02).
    static QString number(double value);
    // The tag a kind's text starts with.
    static QString tag(Kind kind);
};
