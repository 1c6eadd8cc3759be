{ "USB: ; Bad\q", "0x1111:0x2222", "", "", "-d sat" },
{ "USB: ; Two", "0x1{4}:0x2222", "", "", "-d sat" }
{ "USB: ; Three", "(0x1111:0x2222)*", "", "", "-d sat" },
{ "USB: ; Four" "0x1111:0x2222" "" "" "-d sat" },
{ "USB: ; Open", "0x(1111:0x2222", "", "", "-d sat" },
/* unterminated
