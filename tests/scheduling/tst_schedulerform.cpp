/*
 * Drives the "Scheduler" editor through its widgets, over a SchedulingSite whose clock starts at
 * 12:00:30 on Friday 24 May 2024 and which holds two macros and two groups. init builds a fresh
 * site and form for each test, and cleanup destroys them form first. setControls fills the form
 * for one Kind, save clicks SaveButton, and row reads a stored Scheduler row back as a map.
 * Together they let roundTrip compare the row written by a new rule with the row written after
 * reloading it. Message boxes are not shown but gathered in the site's boxes(), so refusals can
 * compare the exact text.
 */
#include "clock.h"
#include "schedulegroupsform.h"
#include "schedulerform.h"
#include "schedulingsite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QTimeEdit>

// The "Scheduler" editor driven through its controls offscreen, over a site's database: every
// rule kind from the controls to the stored row and back, the refusals, and the editing of a rule
// in place.
class TestSchedulerForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaults();
    void whichWeekByDefault_data();
    void whichWeekByDefault();
    void roundTrip_data();
    void roundTrip();
    void refusals_data();
    void refusals();
    void switchedOffBoxesStayReadable();
    void editKeepsIdAndDisabled();
    void loadingResetsEveryControl();
    void newRuleWhileEditing();
    void failedSaveKeepsTheEditorOpen();
    void createNewMacroEntry();
    void exceptionsEditOpensTheGroup();

private:
    // One value per rule shape that setControls can build. roundTrip_data stores it as an int and
    // roundTrip casts it back, because the enum is not a registered metatype.
    enum Kind
    {
        OneOff,
        EveryXDaysSunset,
        WeekDays,
        WeekEnd,
        Weekly,
        MonthlyDay,
        MonthlyWeekday,
        YearlyDate,
        YearlyWeekday,
        GroupOfDates
    };
    void setControls(Kind kind);
    void choose(QComboBox *combo, const QString &text);
    // As the user does it: the entry by the arrow keys, the text typed over the box's own.
    void chooseByKeys(QComboBox *combo, const QString &text);
    void typeInto(QLineEdit *box, const QString &text);
    void save();
    QVariantMap row(int id);
    // The number of Scheduler rows, which tells a save in place apart from an added rule.
    int rules() { return m_site->value(QStringLiteral("SELECT COUNT(*) FROM Scheduler")).toInt(); }

    std::unique_ptr<SchedulingSite> m_site;
    std::unique_ptr<SchedulerForm> m_form;
    // Ids returned by the site in init. roundTrip checks the stored Macro_ID against m_lightsOn.
    int m_lightsOn = 0;
    int m_lightsOff = 0;
    int m_holidays = 0;
    int m_termDays = 0;
};

void TestSchedulerForm::init()
{
    // Friday 24 May 2024, noon.
    m_site = std::make_unique<SchedulingSite>(QDateTime(QDate(2024, 5, 24), QTime(12, 0, 30)));
    QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
    m_lightsOn = m_site->addMacro(QStringLiteral("Lights On"));
    m_lightsOff = m_site->addMacro(QStringLiteral("Lights Off"));
    m_holidays = m_site->addGroup(QStringLiteral("Holidays"));
    m_termDays = m_site->addGroup(QStringLiteral("Term days"));
    m_form = std::make_unique<SchedulerForm>(m_site->db());
}

void TestSchedulerForm::cleanup()
{
    // The form was given the site's database, so it goes before the site.
    m_form.reset();
    m_site.reset();
}

void TestSchedulerForm::choose(QComboBox *combo, const QString &text)
{
    // Matches exact text only. A failed QVERIFY returns from this helper and not from the calling
    // test, but the test is still marked failed.
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
}

void TestSchedulerForm::chooseByKeys(QComboBox *combo, const QString &text)
{
    // Home moves to the first entry, then Down is pressed until the text matches. The loop stops
    // after count presses, so a missing entry ends in a failed QCOMPARE rather than an endless
    // loop.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != text; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), text);
}

void TestSchedulerForm::typeInto(QLineEdit *box, const QString &text)
{
    // Click to focus, then Ctrl+A and Delete, so the typed text replaces the box's text. An empty
    // text leaves the box empty, which the "days empty" row relies on.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

void TestSchedulerForm::save()
{
    // A real click, so the save runs through the button's clicked path, as it does for a user.
    QTest::mouseClick(m_form->SaveButton, Qt::LeftButton);
}

QVariantMap TestSchedulerForm::row(int id)
{
    QSqlQuery q(m_site->db());
    q.prepare(QStringLiteral("SELECT * FROM Scheduler WHERE Scheduler_ID = ?"));
    q.addBindValue(id);
    QVariantMap values;
    // A missing row gives an empty map, so a comparison fails instead of crashing.
    if (!q.exec() || !q.next())
        return values;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) {
        // The date-added column is left out, so rows read before and after a save compare equal.
        if (r.fieldName(i) != QLatin1String("TheDateThisScheduleWasAdded"))
            values.insert(r.fieldName(i), r.value(i));
    }
    return values;
}

void TestSchedulerForm::defaults()
{
    m_form->openForNewRule();
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Scheduler"));
    QVERIFY(m_form->SpecificTimeOption->isChecked());
    QCOMPARE(m_form->SpecificTimeDTPicker->time(), QTime(12, 0));
    QCOMPARE(m_form->StartDateDTPicker->date(), QDate(2024, 5, 24));
    QVERIFY(!m_form->ScheduleRecursCheckBox->isChecked());
    QVERIFY(m_form->RecurrenceFrame->isHidden());
    // Once the recurrence frame shows, the form's size hint must grow past the collapsed height.
    const int shortHeight = m_form->height();
    QTest::mouseClick(m_form->ScheduleRecursCheckBox, Qt::LeftButton);
    QVERIFY(m_form->RecurrenceFrame->isVisible());
    QVERIFY(m_form->sizeHint().height() > shortHeight);
    QVERIFY(m_form->DailyOption->isChecked() && m_form->D1_Option->isChecked());
    QCOMPARE(m_form->D1_EveryXDaysTextbox->text(), QStringLiteral("1"));
    QCOMPARE(m_form->PatternFrames->currentWidget(), m_form->DailyFrame);
    QVERIFY(m_form->M1_Option->isChecked());
    // The monthly day, the Y2 weekday and the Y2 month all default from the site's date: 24,
    // Friday, May.
    QCOMPARE(m_form->M1_EveryWhatDayTextBox->text(), QStringLiteral("24"));
    QVERIFY(!m_form->M2_TheWhatDayCombo->isEnabled());
    QVERIFY(m_form->Y2_Option->isChecked());
    QCOMPARE(m_form->Y2_DayofWeekCombo->currentText(), QStringLiteral("Friday"));
    QCOMPARE(m_form->Y2_OfEveryNameofMonthCombo->currentText(), QStringLiteral("May"));
    QCOMPARE(m_form->MacroCombo->currentIndex(), -1);
    // Entry 0 is the create-a-new-macro entry, so "Lights Off", added second, sits at 1 only
    // because the macros are listed by name.
    QCOMPARE(m_form->MacroCombo->itemText(1), QStringLiteral("Lights Off")); // by name
    QCOMPARE(m_form->ExceptionsListCombo->itemText(0), QStringLiteral("<No Exceptions>"));
    // The group combo lists just the two groups, with no "<No Exceptions>" entry.
    QCOMPARE(m_form->GroupdatesCombo->count(), 2);

    // The group option switches the exceptions off.
    m_form->GroupOption->setChecked(true);
    QCOMPARE(m_form->PatternFrames->currentWidget(), m_form->GroupFrame);
    QVERIFY(!m_form->ExceptionsListCombo->isEnabled());
    QVERIFY(!m_form->EditButton->isEnabled());
    // Choosing a month of the first yearly line chooses that line.
    m_form->Y1_OfEveryNameofMonthCombo->setCurrentIndex(2);
    QVERIFY(m_form->Y1_Option->isChecked());
    QVERIFY(m_form->Y1_EveryWhatDayTextBox->isEnabled());
    // The sun option shows the offset and hides the time.
    m_form->SunRiseSunSetOption->setChecked(true);
    QVERIFY(m_form->SpecificTimeDTPicker->isHidden());
    QVERIFY(m_form->SunriseSunsetCombo->isVisible());
}

void TestSchedulerForm::whichWeekByDefault_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("week");
    // The rows sit at the edges: days 7 and 8 split First from Second, and 28 and 29 split Fourth
    // from Last. Day 31 shows that Last also covers a fifth week.
    QTest::newRow("day 1") << QDate(2024, 5, 1) << "First";
    QTest::newRow("day 7") << QDate(2024, 5, 7) << "First";
    QTest::newRow("day 8") << QDate(2024, 5, 8) << "Second";
    QTest::newRow("day 28") << QDate(2024, 5, 28) << "Fourth";
    QTest::newRow("day 29") << QDate(2024, 5, 29) << "Last";
    QTest::newRow("day 31") << QDate(2024, 5, 31) << "Last";
}

void TestSchedulerForm::whichWeekByDefault()
{
    QFETCH(QDate, today);
    QFETCH(QString, week);
    // The fake clock replaces the site's date, and LoadDefaultsforControls is called directly so
    // the defaults are taken from it.
    Clock::setFake(QDateTime(today, QTime(9, 0)));
    m_form->LoadDefaultsforControls();
    QCOMPARE(m_form->M2_TheWhatDayCombo->currentText(), week);
    QCOMPARE(m_form->Y2_TheFirstSecondThirdFourthLastCombo->currentText(), week);
}

void TestSchedulerForm::setControls(Kind kind)
{
    auto *f = m_form.get();
    // Every kind shares Lights On, 3 June 2024 and a fixed time of 07:45, so fixed() in
    // roundTrip_data holds for all kinds but the sunset one.
    choose(f->MacroCombo, QStringLiteral("Lights On"));
    f->StartDateDTPicker->setDate(QDate(2024, 6, 3));
    f->SpecificTimeOption->setChecked(true);
    f->SpecificTimeDTPicker->setTime(QTime(7, 45));
    // Clicked rather than set, so the form reacts as to a user. The recurrence controls then start
    // from openForNewRule's defaults, which the cases below build on.
    if (kind != OneOff)
        QTest::mouseClick(f->ScheduleRecursCheckBox, Qt::LeftButton);
    switch (kind) {
    case OneOff:
        choose(f->ExceptionsListCombo, QStringLiteral("Holidays"));
        break;
    case EveryXDaysSunset:
        // Every 3 days relies on Daily and D1 being the default options.
        f->SunRiseSunSetOption->setChecked(true);
        f->HoursBeforeAfterDTPicker->setTime(QTime(1, 30));
        choose(f->BeforeAfterCombo, QStringLiteral("Before"));
        choose(f->SunriseSunsetCombo, QStringLiteral("Sunset"));
        f->D1_EveryXDaysTextbox->setText(QStringLiteral("3"));
        choose(f->ExceptionsListCombo, QStringLiteral("Term days"));
        break;
    case WeekDays:
        f->D2_EveryWeekDayOption->setChecked(true);
        break;
    case WeekEnd:
        f->D3_EveryWeekEndDayOption->setChecked(true);
        break;
    case Weekly:
        f->WeeklyOption->setChecked(true);
        f->W1_EveryXWeeksTextBox->setText(QStringLiteral("2"));
        // Box 1 is stored as W_Tues and box 4 as W_Fri, so box 0 is Monday.
        f->W1_DayCheckBoxes[1]->setChecked(true);
        f->W1_DayCheckBoxes[4]->setChecked(true);
        break;
    case MonthlyDay:
        f->MonthlyOption->setChecked(true);
        // M1 is the default monthly line, so no line option is clicked here.
        f->M1_EveryWhatDayTextBox->setText(QStringLiteral("15"));
        f->M1_OfEveryXMonthsTextBox->setText(QStringLiteral("2"));
        break;
    case MonthlyWeekday:
        f->MonthlyOption->setChecked(true);
        f->M2_Option->setChecked(true);
        choose(f->M2_TheWhatDayCombo, QStringLiteral("Last"));
        choose(f->M2_OfEveryWhatDayCombo, QStringLiteral("Friday"));
        f->M2_OfEveryXmonthsTextBox->setText(QStringLiteral("3"));
        break;
    case YearlyDate:
        f->YearlyOption->setChecked(true);
        // Choosing a Y1 month also selects the Y1 line, as defaults shows.
        choose(f->Y1_OfEveryNameofMonthCombo, QStringLiteral("March"));
        f->Y1_EveryWhatDayTextBox->setText(QStringLiteral("21"));
        break;
    case YearlyWeekday:
        f->YearlyOption->setChecked(true);
        choose(f->Y2_TheFirstSecondThirdFourthLastCombo, QStringLiteral("First"));
        choose(f->Y2_DayofWeekCombo, QStringLiteral("Monday"));
        choose(f->Y2_OfEveryNameofMonthCombo, QStringLiteral("September"));
        break;
    case GroupOfDates:
        f->GroupOption->setChecked(true);
        choose(f->GroupdatesCombo, QStringLiteral("Term days"));
        break;
    }
}

void TestSchedulerForm::roundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantMap>("stored");
    // Adds what every fixed-time rule of setControls must store: the time as text, the start date
    // joined with 07:45, and a zero Hours offset.
    const auto fixed = [](QVariantMap m) {
        m.insert(QStringLiteral("StartTime"), QStringLiteral("07:45"));
        m.insert(QStringLiteral("StartDate"), QStringLiteral("2024-06-03T07:45:00"));
        m.insert(QStringLiteral("Hours"), QStringLiteral("00:00"));
        return m;
    };
    QTest::newRow("one-off") << int(OneOff)
                             << fixed({{"RecurringDaily", 0}, {"ExceptionsGroup_ID", 1}, {"GroupDate", 0}});
    // A sun-relative rule stores no StartTime, a start date at midnight, the 01:30 offset in
    // Hours, and 1 for both Before and Sunset.
    QTest::newRow("every 3 days before sunset") << int(EveryXDaysSunset)
                                                << QVariantMap{{"StartTime", QVariant()},
                                                               {"StartDate", "2024-06-03T00:00:00"},
                                                               {"Hours", "01:30"},
                                                               {"Before", 1},
                                                               {"Sunset", 1},
                                                               {"RecurringDaily", 1},
                                                               {"D1_EveryXdays", 3},
                                                               {"ExceptionsGroup_ID", 2}};
    // The interval box is not in use here, so D1 must be NULL rather than its default 1.
    QTest::newRow("weekdays") << int(WeekDays)
                              << fixed({{"RecurringDaily", 1},
                                        {"D1_EveryXdays", QVariant()},
                                        {"D2_EveryWeekDay", 1}});
    QTest::newRow("weekend") << int(WeekEnd) << fixed({{"RecurringDaily", 1}, {"D3_EveryWeekEndDay", 1}});
    // W_Mon must be 0, not NULL, while ExceptionsGroup_ID must be NULL because no exceptions group
    // was chosen.
    QTest::newRow("weekly") << int(Weekly)
                            << fixed({{"RecurringWeekly", 1},
                                      {"W_EveryXweeks", 2},
                                      {"W_Mon", 0},
                                      {"W_Tues", 1},
                                      {"W_Fri", 1},
                                      {"RecurringDaily", 0},
                                      {"ExceptionsGroup_ID", QVariant()}});
    QTest::newRow("monthly day") << int(MonthlyDay)
                                 << fixed({{"RecurringMonthly", 1},
                                           {"M1_EveryWhatDay", 15},
                                           {"M1_OfEveryXmonths", 2},
                                           {"M2_TheWhatDay", QVariant()}});
    QTest::newRow("monthly weekday") << int(MonthlyWeekday)
                                     << fixed({{"RecurringMonthly", 1},
                                               {"M1_EveryWhatDay", QVariant()},
                                               {"M2_TheWhatDay", "Last"},
                                               {"M2_OfEveryWhatDay", "Friday"},
                                               {"M2_OfEveryXmonths", 3}});
    QTest::newRow("yearly date") << int(YearlyDate)
                                 << fixed({{"RecurringYearly", 1},
                                           {"Y1_EveryWhatDay", 21},
                                           {"Y1_OfEveryNameofMonth", "March"},
                                           {"Y2_TheFirstSecondThirdFourthLast", QVariant()}});
    QTest::newRow("yearly weekday") << int(YearlyWeekday)
                                    << fixed({{"RecurringYearly", 1},
                                              {"Y1_EveryWhatDay", QVariant()},
                                              {"Y2_TheFirstSecondThirdFourthLast", "First"},
                                              {"Y2_DayOfWeek", "Monday"},
                                              {"Y2_OfEveryNameofMonth", "September"}});
    // The group rule stores its group, Term days, in Group_ID, with the recurring flags at 0.
    QTest::newRow("group of dates")
        << int(GroupOfDates)
        << fixed({{"GroupDate", 1}, {"Group_ID", 2}, {"RecurringDaily", 0}, {"RecurringYearly", 0}});
}

void TestSchedulerForm::roundTrip()
{
    QFETCH(int, kind);
    QFETCH(QVariantMap, stored);
    m_form->openForNewRule();
    setControls(Kind(kind));
    QSignalSpy saved(m_form.get(), &SchedulerForm::saved);
    save();
    // A save that succeeds shows no message box. If one appears, its texts are printed with the
    // failure.
    QVERIFY2(m_site->boxes().texts().isEmpty(), qPrintable(m_site->boxes().texts().join('|')));
    QCOMPARE(saved.count(), 1);
    QVERIFY(!m_form->isVisible());
    // The saved signal carries the rule's id as its first argument.
    const int id = saved.at(0).at(0).toInt();
    const QVariantMap first = row(id);
    QCOMPARE(first.value("Macro_ID").toInt(), m_lightsOn);
    // Only the columns named in the data are checked. A null expectation needs a NULL column, and
    // anything else is compared as text, so an expected 1 matches an integer 1 in the row.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const QVariant actual = first.value(it.key());
        if (it.value().isNull())
            QVERIFY2(actual.isNull(), qPrintable(it.key() + " is " + actual.toString()));
        else
            QCOMPARE(actual.toString(), it.value().toString());
    }

    // Loaded back into the controls, the rule is stored again as it was, under its own id.
    m_form->openForRule(id);
    QCOMPARE(m_form->Scheduler_IDLabel->text(), QString::number(id));
    QCOMPARE(m_form->ScheduleRecursCheckBox->isChecked(), kind != OneOff);
    QCOMPARE(m_form->MacroCombo->currentText(), QStringLiteral("Lights On"));
    save();
    QCOMPARE(saved.count(), 2);
    QCOMPARE(saved.at(1).at(0).toInt(), id);
    QCOMPARE(rules(), 1);
    QCOMPARE(row(id), first);
}

void TestSchedulerForm::refusals_data()
{
    // The options are clicked in order, then the text is typed into the box.
    QTest::addColumn<bool>("macro");
    // Object names of radio buttons, clicked through findChild.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QStringList daily{"DailyOption"};
    const QString days = QStringLiteral("D1_EveryXDaysTextbox");
    // Without a macro, MacroCombo stays at -1 and the macro message comes first, even though the
    // interval is valid.
    QTest::newRow("no macro") << false << daily << days << "1"
                              << "You need to select a Macro for this Scheduled Event";
    QTest::newRow("days not a number")
        << true << daily << days << "two" << "Please enter a whole number for every how many days.";
    QTest::newRow("days empty") << true << daily << days << ""
                                << "Please enter a whole number for every how many days.";
    QTest::newRow("every 0 days") << true << daily << days << "0"
                                  << "Please enter a number of 1 or more for every how many days.";
    QTest::newRow("every -3 days") << true << daily << days << "-3"
                                   << "Please enter a number of 1 or more for every how many days.";
    QTest::newRow("every 0 weeks") << true << QStringList{"WeeklyOption"} << "W1_EveryXWeeksTextBox" << "0"
                                   << "Please enter a number of 1 or more for every how many weeks.";
    QTest::newRow("day 0 of the month") << true << QStringList{"MonthlyOption"} << "M1_EveryWhatDayTextBox"
                                        << "0" << "Please enter a day from 1 to 31 for the day of the month.";
    QTest::newRow("day 32 of the month") << true << QStringList{"MonthlyOption"} << "M1_EveryWhatDayTextBox"
                                         << "32" << "Please enter a day from 1 to 31 for the day of the month.";
    QTest::newRow("day of every 0 months")
        << true << QStringList{"MonthlyOption"} << "M1_OfEveryXMonthsTextBox" << "0"
        << "Please enter a number of 1 or more for every how many months.";
    QTest::newRow("weekday of every -1 months")
        << true << QStringList{"MonthlyOption", "M2_Option"} << "M2_OfEveryXmonthsTextBox" << "-1"
        << "Please enter a number of 1 or more for every how many months.";
    // An empty box name means nothing is typed.
    QTest::newRow("group not chosen") << true << QStringList{"GroupOption"} << "" << ""
                                      << "You need to select a Group of Dates for this Scheduled Event";
}

void TestSchedulerForm::refusals()
{
    QFETCH(bool, macro);
    QFETCH(QStringList, options);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    m_form->openForNewRule();
    if (macro)
        chooseByKeys(m_form->MacroCombo, QStringLiteral("Lights Off"));
    QTest::mouseClick(m_form->ScheduleRecursCheckBox, Qt::LeftButton);
    for (const QString &name : options)
        QTest::mouseClick(m_form->findChild<QRadioButton *>(name), Qt::LeftButton);
    QLineEdit *edit = box.isEmpty() ? nullptr : m_form->findChild<QLineEdit *>(box);
    if (edit)
        typeInto(edit, typed);
    save();
    // Exactly one box with exactly that text. The form stays open, no row is written, and the
    // typed text is kept.
    QCOMPARE(m_site->boxes().texts(), QStringList{message});
    QVERIFY(m_form->isVisible());
    QCOMPARE(rules(), 0);
    if (edit)
        QCOMPARE(edit->text(), typed);
}

void TestSchedulerForm::switchedOffBoxesStayReadable()
{
    m_form->openForNewRule();
    QTest::mouseClick(m_form->ScheduleRecursCheckBox, Qt::LeftButton);
    QTest::mouseClick(m_form->MonthlyOption, Qt::LeftButton);
    QTest::mouseClick(m_form->M2_Option, Qt::LeftButton);
    // Waits until the window is exposed before the pixels are grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The day box is switched off, grey, and its value still shows in dark text.
    QLineEdit *day = m_form->M1_EveryWhatDayTextBox;
    QVERIFY(!day->isEnabled());
    // The disabled background must be the grey 192,192,192.
    QCOMPARE(day->palette().color(QPalette::Disabled, QPalette::Base), QColor(192, 192, 192));
    const QImage image = day->grab().toImage();
    int dark = 0;
    // A 3-pixel margin skips the frame. Pixels darker than gray 128 are counted, and more than 5
    // of them means the default day 24 is still drawn.
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    QVERIFY2(dark > 5, qPrintable(QStringLiteral("%1 dark pixels").arg(dark)));
    // A screenshot is saved only when the environment variable names a folder.
    if (const QByteArray dir = qgetenv("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty())
        m_form->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/scheduler-monthly.png"));
}

void TestSchedulerForm::editKeepsIdAndDisabled()
{
    m_form->openForNewRule();
    setControls(Weekly);
    save();
    // There is only one row, so this returns its id.
    const int id = m_site->value(QStringLiteral("SELECT Scheduler_ID FROM Scheduler")).toInt();
    // Set directly in the table. The save in place must keep Disabled at 1.
    m_site->exec(QStringLiteral("UPDATE Scheduler SET Disabled = 1"));

    m_form->openForRule(id);
    // "before" in small letters is not "Before".
    m_form->SunRiseSunSetOption->setChecked(true);
    // The stored Before must be 0, so only the exact text "Before" counts, and the sun option must
    // leave StartTime NULL.
    m_form->BeforeAfterCombo->setEditText(QStringLiteral("before"));
    save();
    QCOMPARE(rules(), 1);
    const QVariantMap after = row(id);
    QCOMPARE(after.value("Disabled").toInt(), 1);
    QCOMPARE(after.value("Before").toInt(), 0);
    QVERIFY(after.value("StartTime").isNull());
}

void TestSchedulerForm::loadingResetsEveryControl()
{
    m_form->openForNewRule();
    setControls(Weekly); // Tuesday and Friday
    save();
    // The highest id is the rule just added.
    const int weekly = m_site->value(QStringLiteral("SELECT MAX(Scheduler_ID) FROM Scheduler")).toInt();
    m_form->openForNewRule();
    setControls(GroupOfDates);
    save();
    const int group = m_site->value(QStringLiteral("SELECT MAX(Scheduler_ID) FROM Scheduler")).toInt();

    // A weekly rule on Monday only, loaded after the Tuesday-and-Friday one: no stale ticks.
    m_form->openForRule(weekly);
    // The first openForRule ticked Tuesday and Friday. After the table changes to Monday only, the
    // second open must untick them.
    m_site->exec(
        QStringLiteral("UPDATE Scheduler SET W_Tues = 0, W_Fri = 0, W_Mon = 1 WHERE Scheduler_ID = ?"),
        {weekly});
    m_form->openForRule(weekly);
    QCOMPARE(m_form->W1_DayCheckBoxes[0]->isChecked(), true);
    QCOMPARE(m_form->W1_DayCheckBoxes[1]->isChecked(), false);
    QCOMPARE(m_form->W1_DayCheckBoxes[4]->isChecked(), false);

    // The group rule shows its group.
    m_form->openForRule(group);
    QVERIFY(m_form->ScheduleRecursCheckBox->isChecked());
    QVERIFY(m_form->GroupOption->isChecked());
    QCOMPARE(m_form->GroupdatesCombo->currentText(), QStringLiteral("Term days"));
    // A group rule leaves the exceptions combo at -1 rather than on "<No Exceptions>".
    QCOMPARE(m_form->ExceptionsListCombo->currentIndex(), -1);

    // A rule that is gone opens as a new one.
    m_form->openForRule(999);
    QVERIFY(m_form->Scheduler_IDLabel->text().isEmpty());
    QCOMPARE(m_form->MacroCombo->currentIndex(), -1);
    QVERIFY(!m_form->ScheduleRecursCheckBox->isChecked());
}

void TestSchedulerForm::newRuleWhileEditing()
{
    m_form->openForNewRule();
    setControls(MonthlyDay);
    save();
    const int id = m_site->value(QStringLiteral("SELECT Scheduler_ID FROM Scheduler")).toInt();
    const QVariantMap original = row(id);
    m_form->openForRule(id);
    // The changed day 16 stays in the form through openForNewRule. Saving then adds a second rule,
    // and the first keeps its day 15.
    m_form->M1_EveryWhatDayTextBox->setText(QStringLiteral("16"));
    // Asked for a new rule while open: the entries stay, and the save adds a rule.
    m_form->openForNewRule();
    QVERIFY(m_form->Scheduler_IDLabel->text().isEmpty());
    QCOMPARE(m_form->M1_EveryWhatDayTextBox->text(), QStringLiteral("16"));
    save();
    QCOMPARE(rules(), 2);
    QCOMPARE(row(id), original);
}

void TestSchedulerForm::failedSaveKeepsTheEditorOpen()
{
    m_form->openForNewRule();
    setControls(WeekDays);
    save();
    const int id = m_site->value(QStringLiteral("SELECT Scheduler_ID FROM Scheduler")).toInt();
    const QVariantMap original = row(id);
    m_form->openForRule(id);
    m_form->SpecificTimeDTPicker->setTime(QTime(9, 15));
    // The table refuses every write while the trigger stands.
    m_site->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Scheduler BEGIN"
                                " SELECT RAISE(ABORT, 'disk is full'); END"));
    QSignalSpy monitor(m_form.get(), &SchedulerForm::monitorLine);
    save();
    // The failure must send one "ERROR ***" line and show one critical box, while the form keeps
    // the edited time and the id.
    QCOMPARE(monitor.count(), 1);
    QCOMPARE(monitor.at(0).at(0).toString(), QStringLiteral("ERROR ***"));
    QCOMPARE(m_site->boxes().shown().size(), 1);
    QCOMPARE(m_site->boxes().shown().first().icon, QMessageBox::Critical);
    QVERIFY(m_site->boxes().texts().first().startsWith("The schedule could not be saved: "));
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->SpecificTimeDTPicker->time(), QTime(9, 15));
    QCOMPARE(m_form->Scheduler_IDLabel->text(), QString::number(id));
    QCOMPARE(row(id), original);
    QCOMPARE(rules(), 1);
}

void TestSchedulerForm::createNewMacroEntry()
{
    // MacroCombo's model is a QStandardItemModel, and its entry 0 is disabled while no macro
    // editor is set.
    auto *model = qobject_cast<QStandardItemModel *>(m_form->MacroCombo->model());
    QVERIFY(model);
    QCOMPARE(m_form->MacroCombo->itemText(0), QStringLiteral("<create a new macro>"));
    QVERIFY(!model->item(0)->isEnabled());

    // With a macro editor the entry opens it; when it closes the list holds the new macro.
    int opened = 0;
    // The editor gets the form as its owner and a callback for when it closes. This one adds
    // "Evening" and calls the callback at once, so the form must list the new macro.
    m_form->setNewMacroEditor([&](QWidget *owner, std::function<void()> closed) {
        QCOMPARE(owner, m_form.get());
        ++opened;
        m_site->addMacro(QStringLiteral("Evening"));
        closed();
    });
    QVERIFY(model->item(0)->isEnabled());
    m_form->openForNewRule();
    QTest::mouseClick(m_form->SunRiseSunSetOption, Qt::LeftButton);
    // The first entry, chosen with the keyboard.
    m_form->MacroCombo->setFocus();
    // Home lands on the now-enabled entry 0, which opens the editor once. Afterwards the combo
    // must hold Evening past entry 0, go back to no selection, and leave the sun option as it was.
    QTest::keyClick(m_form->MacroCombo, Qt::Key_Home);
    QCOMPARE(opened, 1);
    QVERIFY(m_form->MacroCombo->findText(QStringLiteral("Evening")) > 0);
    QCOMPARE(m_form->MacroCombo->currentIndex(), -1);
    QVERIFY(m_form->SunRiseSunSetOption->isChecked()); // the time option stays
}

void TestSchedulerForm::exceptionsEditOpensTheGroup()
{
    m_form->openForNewRule();
    QTest::mouseClick(m_form->ScheduleRecursCheckBox, Qt::LeftButton);
    choose(m_form->ExceptionsListCombo, QStringLiteral("Term days"));
    // Edit must open the groups form with the chosen group, Term days, as its current item.
    QTest::mouseClick(m_form->EditButton, Qt::LeftButton);
    QVERIFY(m_form->groupsForm() && m_form->groupsForm()->isVisible());
    QCOMPARE(m_form->groupsForm()->ScheduleGroupList->currentItem()->text(), QStringLiteral("Term days"));
}

QTEST_MAIN(TestSchedulerForm)
#include "tst_schedulerform.moc"
