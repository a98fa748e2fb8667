# Build-time constants of the game this folder serves.
set(GameTitle "Morvane")
set(OfficialSiteUrl "http://127.0.0.1:8077")
set(ForumUrl "http://localhost:8077/")
set(RechargeUrl "http://127.0.0.1:8077/")
set(SupportChatUrl "http://127.0.0.1:8077/msgrd?v=1&uin=800012345&site=qq&menu=yes")
