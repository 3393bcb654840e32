/*
 * Layout constants for the editor window: captions, rectangles and grid columns of the lesson tab
 * and the journal tab. The seven resource rows share one template of three rectangles whose y is
 * zero and take their vertical place from the row. ResourceRows lists each row's kind, its dialog
 * filter and the object names of its three controls. Coordinates are in pixels inside each
 * control's parent panel.
 */
#pragma once

#include "DataControls.h"
#include "FormDesign.h"
#include "Resources.h"

#include <array>

// The editor window as designed: the lesson tab and the journal tab.
namespace Unit4Layout {

using namespace Qt::StringLiterals;

// The doubled spaces in these captions are part of the designed text.
inline const QString Caption = u"Редактирование  уроков"_s;
inline constexpr QSize PageControlSize { 777, 601 };
inline const QString TabSheet1Caption = u"Редактирование  Урока"_s;
inline const QString TabSheet6Caption = u"Журнал"_s;

// --- the lesson tab -----------------------------------------------------

inline constexpr QRect Panel4Geometry { 0, 0, 769, 313 };
// Panel5 sits inside Panel4 and holds DBText1 and the seven resource rows.
inline constexpr QRect Panel5Geometry { 8, 8, 753, 217 };
// Spans 8 to 729 across, inside Panel5's 753 width.
inline const ControlDesign DBText1 { u"DBText1"_s, {}, { 8, 8, 721, 33 }, 19, true, FormDesign::Navy };

// One row per resource kind: a choose button, the bound box, a clear button.
struct ResourceRow {
    // The kind links the row to the topic's file field that the row shows and edits.
    ResourceKind kind;
    // The three names match the window's members in order: Button13–Button19, DBEdit1–DBEdit7 and
    // BitBtn1–BitBtn7.
    QString chooseName;
    QString chooseCaption;
    QString editName;
    QString clearName;
    QString filter; // description|patterns pairs, as the dialog takes them
    // Set only on the Jpg row.
    bool pictureDialog = false;
};

// The Mid and Wav rows offer the same filter. Their order is not the order of DBGrid5's columns.
inline const std::array<ResourceRow, 7> ResourceRows { {
    { ResourceKind::Htm, u"Button13"_s, u"Выбрать HTML документ"_s, u"DBEdit1"_s, u"BitBtn1"_s,
        u"HTML документы|*.htm;*.mht;*.html|Все файлы|*.*"_s },
    { ResourceKind::Jpg, u"Button14"_s, u"Выбрать рисунок или схему"_s, u"DBEdit2"_s, u"BitBtn2"_s,
        u"Рисунки|*.jpg;*.bmp;*.wmf;*.ico|Все файлы|*.*"_s, true },
    { ResourceKind::Avi, u"Button15"_s, u"Выбрать видеоурок"_s, u"DBEdit3"_s, u"BitBtn3"_s,
        u"Видио|*.avi;*.mp4|Все файлы|*.*"_s },
    { ResourceKind::Test, u"Button16"_s, u"Выбрать тест"_s, u"DBEdit4"_s, u"BitBtn4"_s,
        u"Test|*.htm;*.txt|Все файлы|*.*"_s },
    { ResourceKind::Mid, u"Button17"_s, u"Выбрать музыку"_s, u"DBEdit5"_s, u"BitBtn5"_s,
        u"Музыка|*.mid;*.kar;*.wav;*.mp3|Все файлы|*.*"_s },
    { ResourceKind::Wav, u"Button18"_s, u"Выбрать озвучку"_s, u"DBEdit6"_s, u"BitBtn6"_s,
        u"Музыка|*.mid;*.kar;*.wav;*.mp3|Все файлы|*.*"_s },
    { ResourceKind::Exe, u"Button19"_s, u"Выбрать запускаемый файл"_s, u"DBEdit7"_s, u"BitBtn7"_s,
        u"Программы|*.exe|Все файлы|*.*"_s },
} };

inline constexpr int FirstRowY = 40;
inline constexpr int RowStep = 24;
// The choose button ends at x 170 (8 + 162), leaving a gap of 6 before the box at 176.
inline constexpr QRect ChooseButton { 8, 0, 162, 25 }; // y from the row
// The box ends at 721 (176 + 545), 5 pixels before the clear button.
inline constexpr QRect EditBox { 176, 0, 545, 21 };
inline constexpr QRect ClearButton { 726, 0, 15, 18 };
// Narrower and shifted right, so it ends at x 741 exactly like the others: 728 + 13 = 741 and 726
// + 15 = 741.
inline constexpr QRect LastClearButton { 728, 0, 13, 18 };
inline const QString ClearCaption = u"X"_s;
inline constexpr int ClearFontPixels = 11;

// Width and height are given as 0 here. Only the position is set.
inline const ControlDesign Label1 { u"Label1"_s, u"Введите новый  раздел"_s, { 8, 232, 0, 0 } };
inline const ControlDesign Edit3 { u"Edit3"_s, {}, { 8, 248, 753, 21 } };
// Beside the designed controls: builds a test folder from a question file
// and attaches it to the current topic.
inline const ControlDesign ImportTestButton { u"ImportTestButton"_s, u"Импорт теста…"_s, { 631, 226, 130, 21 } };
// Same description|patterns layout as the resource rows' filters.
inline const QString ImportTestFilter = u"Файлы вопросов (GIFT, Aiken, CSV)|*.gift;*.txt;*.csv|Все файлы|*.*"_s;
inline const QString CourseSheetCaption = u"Курс"_s;
inline constexpr QRect DBNavigator4Geometry { 9, 279, 200, 24 };
// The four buttons share the y 279 of DBNavigator4, across the bottom of Panel4.
inline const ControlDesign Button10 { u"Button10"_s, u"Добавить новую корневой раздел"_s, { 216, 279, 193, 25 } };
inline const ControlDesign Button11 { u"Button11"_s, u"Добавить подраздел"_s, { 408, 279, 145, 25 } };
inline const ControlDesign Button1 { u"Button1"_s, u"Удалить подраздел"_s, { 584, 279, 113, 25 } };
inline const ControlDesign Button12 { u"Button12"_s, u"Ввод"_s, { 696, 279, 66, 25 } };

// Placed below Panel4, whose height is 313.
inline constexpr QRect DBGrid5Geometry { 0, 320, 769, 249 };
// Keyed by field names of the topics table: the topic text first, then the seven file fields.
inline const QList<DBGrid::Column> DBGrid5Columns {
    { u"urok"_s, u"Тема урока"_s, 393 },
    { u"htm"_s, u"htm"_s, 51 },
    { u"jpg"_s, u"jpg"_s, 48 },
    { u"wav"_s, u"wav"_s, 50 },
    { u"mid"_s, u"mid"_s, 54 },
    { u"avi"_s, u"avi"_s, 47 },
    { u"test"_s, u"test"_s, 46 },
    { u"exe"_s, u"exe"_s, 48 },
};

// --- the journal tab ----------------------------------------------------

inline constexpr int Panel7Height = 65;
// The journal tab's top panel, 65 high, holds the filter row at y 8 and the buttons at y 40.
inline const ControlDesign CheckBox1 { u"CheckBox1"_s, u"Вкл/выкл  фильтраци."_s, { 8, 8, 137, 17 } };
inline const ControlDesign Label8 { u"Label8"_s, u"ФИО"_s, { 168, 8, 0, 0 } };
inline const ControlDesign Edit1 { u"Edit1"_s, {}, { 200, 8, 249, 21 } };
inline const ControlDesign Label9 { u"Label9"_s, u"Группа"_s, { 488, 8, 0, 0 } };
inline const ControlDesign Edit2 { u"Edit2"_s, {}, { 528, 8, 185, 21 } };
inline const ControlDesign Button20 { u"Button20"_s, u"Удалить записи без оценок"_s, { 9, 40, 207, 17 } };
inline const ControlDesign Button21 { u"Button21"_s, u"Удалить все записи"_s, { 224, 40, 223, 17 } };
inline const ControlDesign Button2 { u"Button2"_s, u"Печать"_s, { 462, 40, 125, 17 } };
inline constexpr QRect DBNavigator7Geometry { 592, 48, 176, 18 };
// Navigation, delete, post, cancel and refresh only. The navigator offers no insert or edit
// button.
inline const QList<DBNavigator::Button> DBNavigator7Buttons { DBNavigator::Button::First, DBNavigator::Button::Prior,
    DBNavigator::Button::Next, DBNavigator::Button::Last, DBNavigator::Button::Delete, DBNavigator::Button::Post,
    DBNavigator::Button::Cancel, DBNavigator::Button::Refresh };

// The fourth value is true only for the two columns that the ФИО and Группа boxes above correspond
// to.
inline const QList<DBGrid::Column> DBGrid4Columns {
    { u"fio"_s, u"ФИО  учащихся"_s, 218, true },
    { u"gruppa"_s, u"Учебная группа"_s, 116, true },
    { u"urok"_s, u"Тема занятия"_s, 267, false },
    { u"ocenka"_s, u"Баллы"_s, 43, false },
    { u"data"_s, u"Дата занятия"_s, 87, false },
};

} // namespace Unit4Layout
