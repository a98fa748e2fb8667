// Support chat of the demo: canned answers, nothing leaves the page.
(function () {
  "use strict";
  var list = document.getElementById("messages");
  var form = document.getElementById("composer");
  var text = document.getElementById("text");
  var ANSWERS = [
    [/密码|登录|账号/, "演示服务器不保存密码：在登录页输入任意账号与密码即可进入游戏。"],
    [/充值|金币|钱/, "演示版本不开放充值，金币可以通过击败敌人获得哦。"],
    [/卡|慢|掉线|错误/, "请尝试点击窗口上方的刷新按钮，或在设置中清理缓存后重新进入游戏。"],
    [/./, "收到您的留言，客服小薇正在为您查询，请稍候。"]
  ];

  function add(content, mine) {
    var div = document.createElement("div");
    div.className = "msg" + (mine ? " me" : "");
    div.textContent = content;
    var time = document.createElement("time");
    time.textContent = mine ? "我 · " + new Date().toLocaleTimeString() : "客服小薇";
    div.appendChild(time);
    list.appendChild(div);
    list.scrollTop = list.scrollHeight;
  }

  form.addEventListener("submit", function (ev) {
    ev.preventDefault();
    var value = text.value.trim();
    if (!value) return;
    add(value, true);
    text.value = "";
    for (var i = 0; i < ANSWERS.length; i++) {
      if (ANSWERS[i][0].test(value)) {
        var answer = ANSWERS[i][1];
        setTimeout(function () { add(answer, false); }, 700);
        break;
      }
    }
  });
  text.addEventListener("keydown", function (ev) {
    if (ev.key === "Enter" && !ev.shiftKey) { ev.preventDefault(); form.requestSubmit ? form.requestSubmit() : form.dispatchEvent(new Event("submit")); }
  });
})();
