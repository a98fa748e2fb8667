// Official site and forum: shows who is logged in.
(function () {
  "use strict";
  var who = document.getElementById("who");
  if (!who) return;
  fetch("/api/session", { credentials: "same-origin", cache: "no-store" })
    .then(function (r) { return r.json(); })
    .then(function (s) {
      who.textContent = "";
      if (s.loggedIn) {
        who.appendChild(document.createTextNode("已登录："));
        var b = document.createElement("b");
        b.textContent = s.user;
        who.appendChild(b);
      } else {
        who.textContent = "未登录";
      }
    })
    .catch(function () { who.textContent = ""; });
  var boards = document.querySelectorAll(".boards span");
  for (var i = 0; i < boards.length; i++) {
    boards[i].addEventListener("click", function () {
      for (var j = 0; j < boards.length; j++) boards[j].classList.toggle("on", boards[j] === this);
    });
  }
})();
