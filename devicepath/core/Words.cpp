// The word lookup of the printers and the word lists that parsers and printers share.
#include "devicepath/core/Words.h"

alignas(CHAR16) const CHAR16 AtaChannelWords[] =
    u"Primary\0\x00"
    u"Secondary\0\x01";
alignas(CHAR16) const CHAR16 AtaDriveWords[] =
    u"Master\0\x00"
    u"Slave\0\x01";
alignas(CHAR16) const CHAR16 IpProtocolWords[] =
    u"UDP\0\x11"
    u"TCP\0\x06";

alignas(CHAR16) const CHAR16 BbsDeviceTypeWords[] =
    u"Floppy\0\x01"
    u"HD\0\x02"
    u"CDROM\0\x03"
    u"PCMCIA\0\x04"
    u"USB\0\x05"
    u"Network\0\x06";
alignas(CHAR16) const CHAR16 Ipv6OriginWords[] =
    u"Static\0\x00"
    u"StatelessAutoConfigure\0\x01"
    u"StatefulAutoConfigure\0\x02";
alignas(CHAR16) const CHAR16 FlowControlWords[] =
    u"None\0\x00"
    u"Hardware\0\x01"
    u"XonXoff\0\x02";
alignas(CHAR16) const CHAR16 UartStopBitsWords[] =
    u"D\0\x00"
    u"1\0\x01"
    u"1.5\0\x02"
    u"2\0\x03";

const CHAR16* WordOfValue(const CHAR16* Words, uint32_t Value) {
  // Words are never empty, so the scan for a word's NUL starts on its second unit.
  for (const CHAR16* Word = Words; *Word != 0;) {
    const CHAR16* End = Word;
    while (*++End != 0) {
    }
    if (End[1] == Value) {
      return Word;
    }
    Word = End + 2;
  }
  return nullptr;
}
