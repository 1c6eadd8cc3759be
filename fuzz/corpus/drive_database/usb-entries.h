/*
 * drive database excerpt
 */
  { "VERSION: 7.4", "-", "-", "", "" },
  { "Samsung based SSDs", "SAMSUNG SSD 8[56]0 .*", "", "",
    "-v 9,raw24(raw8),Power_On_Hours "
    "-v 177,raw48,Wear_Leveling_Count"
  },
  // Realtek
  { "USB: ; Realtek RTL9201", // USB->SATA
    "0x0bda:0x9201",
    "", // 0xf200
    "",
    "-d sat"
  },
  { "USB: ; Realtek RTL9211", "0x(0bda|2eb9):0x9211", ".*", "", "-d sntrealtek" },
  { "USB: ; Realtek RTL9211", "0x(0bda|2eb9):0x9211", "", "", "" },
  { "USB: ; JMicron", "0x152d:0x0583", "0x(0414|3202|9128)", "", "-d sat" },
  { "USB: ; JMicron JMS583", "0x152d:0x0583", "0xXXXX", "", "-d sntjmicron" },
  { "USB: ; JMicron JMS581", "0x152d:0x[ab]581", "", "", "-d sntjmicron/sat" },
  { "USB: Samsung G2 Portable; ", "0x04e8:0x6032", "0x...[1-9]", "", "-d sat" },
  { "USB: Seagate Expansion; ", "0x0bc2:0x....", "", "", "-d sat,12" },
