/*
 * Layout constants and messages for the password window. Panel1 spans y 0 to 73 and Panel2 below
 * it spans 104 more, both 497 wide. The coordinates of each panel's controls are relative to that
 * panel.
 */
#pragma once

#include "FormKit.h"

// The password window as designed.
namespace Unit7Layout {

using namespace Qt::StringLiterals;

inline const QString Caption = u"Ввод пароля для редактирования"_s;
inline constexpr int ClientWidth = 497;
inline constexpr int Panel1Height = 73;
// Added to Panel1Height only while the change panel is shown.
inline constexpr int Panel2Height = 104;
inline constexpr int Panel1FontPixels = 19;

// Label1 and Label2 carry the same text, one on each panel.
inline const ControlDesign Label1 { u"Label1"_s, u"Введите пароль"_s, { 24, 24, 0, 0 }, 16, true, FormKit::Navy };
inline const ControlDesign Edit1 { u"Edit1"_s, {}, { 184, 16, 297, 28 }, 16, true, FormKit::Navy };
inline const ControlDesign Button1 { u"Button1"_s, u"Ок"_s, { 184, 46, 297, 21 } };
inline const ControlDesign Button2 { u"Button2"_s, u"Сменить пароль"_s, { 16, 48, 137, 17 }, 13, true, FormKit::Navy };

inline const ControlDesign Label2 { u"Label2"_s, u"Введите пароль"_s, { 24, 16, 0, 0 }, 16, true, FormKit::Navy };
inline const ControlDesign Edit2 { u"Edit2"_s, {}, { 184, 9, 297, 28 }, 16, true, FormKit::Navy };
inline const ControlDesign Label3 { u"Label3"_s, u"Подтвердите пароль"_s, { 16, 56, 0, 0 }, 13, true, FormKit::Navy };
inline const ControlDesign Edit3 { u"Edit3"_s, {}, { 184, 43, 297, 28 }, 16, true, FormKit::Navy };
inline const ControlDesign Button3 { u"Button3"_s, u"Ввод"_s, { 16, 80, 465, 17 }, 13, true, FormKit::Navy };

// Read by the window's proxy style for the password-character hint.
inline constexpr QChar PasswordCharacter = u'*';

// Shown both for a wrong current password and for a wrong password entered before a change.
inline const QString WrongPassword = u"Пароль неверный"_s;
inline const QString Mismatch = u"Пароли не совпадают"_s;
inline const QString Changed = u"Пароль успешно изменен"_s;

} // namespace Unit7Layout
