# A game whose constants hold every character a C++ string literal cannot
# carry as it stands: quotation marks, backslashes, every trigraph, control
# characters followed by digits, and the text of a CMake reference.
set(GameTitle "Frost \"Ember\" \\ ??= ??/ ??' ??( ??) ??! ??< ??> ??- ?? ? \${X} @GameTitle@ ;# 二 😀")
set(OfficialSiteUrl "http://a.example/??=b?x=\"y\"&z=??/")
set(ForumUrl "")
set(RechargeUrl "\t1\n7\r0end")
set(SupportChatUrl "\\\\server\\share\\")
