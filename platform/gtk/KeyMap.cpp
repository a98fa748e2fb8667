/*
 * Answers two separate questions about a GDK key value: which Windows virtual key it is, and which
 * UTF-16 text it types. The two lookups share no state and may disagree on purpose: Delete has a
 * virtual key but types nothing, and a shifted symbol types text but has no virtual key here.
 */
#include "platform/gtk/KeyMap.h"

#include <gdk/gdk.h>

#include "platform/utf.h"

namespace platform::gtk {
namespace {

// Virtual keys that the launcher's own code never names, so they live here
// rather than in the shared header.
constexpr WPARAM kVkPause = 0x13;
constexpr WPARAM kVkCapital = 0x14;
constexpr WPARAM kVkPrior = 0x21;
constexpr WPARAM kVkNext = 0x22;
constexpr WPARAM kVkEnd = 0x23;
constexpr WPARAM kVkHome = 0x24;
constexpr WPARAM kVkSnapshot = 0x2C;
constexpr WPARAM kVkInsert = 0x2D;
constexpr WPARAM kVkDelete = 0x2E;
constexpr WPARAM kVkLWin = 0x5B;
constexpr WPARAM kVkApps = 0x5D;
constexpr WPARAM kVkNumpad0 = 0x60;
constexpr WPARAM kVkMultiply = 0x6A;
constexpr WPARAM kVkAdd = 0x6B;
constexpr WPARAM kVkSubtract = 0x6D;
constexpr WPARAM kVkDecimal = 0x6E;
constexpr WPARAM kVkDivide = 0x6F;
constexpr WPARAM kVkF1 = 0x70;
constexpr WPARAM kVkNumLock = 0x90;
constexpr WPARAM kVkScroll = 0x91;

struct KeyPair {
  unsigned keyval;
  WPARAM vk;
};

// Searched from the top for an exact key value. Left and right modifiers fold into one generic
// code, and the keypad's navigation keys share the codes of the main ones, so the side or the pad
// can't be told from the result.
constexpr KeyPair kKeys[] = {
    {GDK_KEY_BackSpace, VK_BACK},     {GDK_KEY_Tab, VK_TAB},
    {GDK_KEY_ISO_Left_Tab, VK_TAB},   {GDK_KEY_Return, VK_RETURN},
    {GDK_KEY_KP_Enter, VK_RETURN},    {GDK_KEY_Escape, VK_ESCAPE},
    {GDK_KEY_space, VK_SPACE},        {GDK_KEY_KP_Space, VK_SPACE},
    {GDK_KEY_Left, VK_LEFT},          {GDK_KEY_Up, VK_UP},
    {GDK_KEY_Right, VK_RIGHT},        {GDK_KEY_Down, VK_DOWN},
    {GDK_KEY_KP_Left, VK_LEFT},       {GDK_KEY_KP_Up, VK_UP},
    {GDK_KEY_KP_Right, VK_RIGHT},     {GDK_KEY_KP_Down, VK_DOWN},
    {GDK_KEY_Shift_L, VK_SHIFT},      {GDK_KEY_Shift_R, VK_SHIFT},
    {GDK_KEY_Control_L, VK_CONTROL},  {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},         {GDK_KEY_Alt_R, VK_MENU},
    {GDK_KEY_Meta_L, VK_MENU},        {GDK_KEY_Meta_R, VK_MENU},
    {GDK_KEY_ISO_Level3_Shift, VK_MENU},
    {GDK_KEY_Super_L, kVkLWin},       {GDK_KEY_Super_R, kVkLWin},
    {GDK_KEY_Menu, kVkApps},          {GDK_KEY_Pause, kVkPause},
    {GDK_KEY_Caps_Lock, kVkCapital},  {GDK_KEY_Num_Lock, kVkNumLock},
    {GDK_KEY_Scroll_Lock, kVkScroll}, {GDK_KEY_Print, kVkSnapshot},
    {GDK_KEY_Page_Up, kVkPrior},      {GDK_KEY_Page_Down, kVkNext},
    {GDK_KEY_KP_Page_Up, kVkPrior},   {GDK_KEY_KP_Page_Down, kVkNext},
    {GDK_KEY_End, kVkEnd},            {GDK_KEY_Home, kVkHome},
    {GDK_KEY_KP_End, kVkEnd},         {GDK_KEY_KP_Home, kVkHome},
    {GDK_KEY_Insert, kVkInsert},      {GDK_KEY_Delete, kVkDelete},
    {GDK_KEY_KP_Insert, kVkInsert},   {GDK_KEY_KP_Delete, kVkDelete},
    {GDK_KEY_KP_Multiply, kVkMultiply}, {GDK_KEY_KP_Add, kVkAdd},
    {GDK_KEY_KP_Subtract, kVkSubtract}, {GDK_KEY_KP_Decimal, kVkDecimal},
    {GDK_KEY_KP_Divide, kVkDivide},
    // The US layout's punctuation keys (VK_OEM_*).
    {GDK_KEY_semicolon, 0xBA},        {GDK_KEY_equal, 0xBB},
    {GDK_KEY_comma, 0xBC},            {GDK_KEY_minus, 0xBD},
    {GDK_KEY_period, 0xBE},           {GDK_KEY_slash, 0xBF},
    {GDK_KEY_grave, 0xC0},            {GDK_KEY_bracketleft, 0xDB},
    {GDK_KEY_backslash, 0xDC},        {GDK_KEY_bracketright, 0xDD},
    {GDK_KEY_apostrophe, 0xDE},
};

}  // namespace

// Both cases of a letter give the uppercase code: GDK_KEY_c and GDK_KEY_C are both 0x43. The range
// tests rely on GDK numbering each of these groups consecutively, and spare the table those
// entries.
WPARAM VirtualKeyFromKeyval(unsigned keyval) {
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + (keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + (keyval - GDK_KEY_A);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
  // With Num Lock off GDK reports the keypad's 7 as KP_Home instead, which the table turns into
  // kVkHome; with it on, KP_7 gives 0x60 + 7 = 0x67.
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return kVkNumpad0 + (keyval - GDK_KEY_KP_0);
  // F5 gives 0x70 + 4 = 0x74.
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return kVkF1 + (keyval - GDK_KEY_F1);
  for (const KeyPair& key : kKeys)
    if (key.keyval == keyval) return key.vk;
  // Shifted symbols such as GDK_KEY_colon end here, so the caller has to pass the key's unshifted
  // value.
  return 0;
}

std::u16string CharactersFromKeyval(unsigned keyval, bool control) {
  // These keys are settled before control is looked at, so Ctrl+Backspace still types \b. Return
  // is a carriage return, not a line feed.
  switch (keyval) {
    case GDK_KEY_BackSpace: return u"\b";
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return u"\t";
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return u"\r";
    case GDK_KEY_Escape: return u"\x1B";
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return u"";
    default: break;
  }
  const gunichar c = gdk_keyval_to_unicode(keyval);
  if (c == 0 || c == 0x7F) return u"";
  if (control) {
    // Ctrl+C gives 'c' - 'a' + 1 = 3, and the uppercase branch gives the same with Shift or Caps
    // Lock. Other characters type nothing under Control, so Ctrl+1 inserts no digit.
    if (c >= 'a' && c <= 'z') return std::u16string(1, static_cast<char16_t>(c - 'a' + 1));
    if (c >= 'A' && c <= 'Z') return std::u16string(1, static_cast<char16_t>(c - 'A' + 1));
    return u"";
  }
  if (c < 0x20) return u"";
  std::u16string text;
  // A character above U+FFFF needs two UTF-16 units, hence a string as the result.
  AppendUtf16(text, c);
  return text;
}

}  // namespace platform::gtk
