-ƒ{ "USB: ; Bytes", "0x152d:0x0583", "0x0414", "", "-d usbjmicron,x" },
{ "USB: ; Nested", "((((0x1|0x2)|(0x3))))", "0.*.*.*", "", "-d sat" }
