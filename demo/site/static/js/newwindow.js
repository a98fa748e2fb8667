// The new-window test page and the page it opens.
(function () {
  "use strict";
  var button = document.getElementById("open-button");
  if (button) {
    button.addEventListener("click", function () {
      var w = window.open("/newwindow/child?via=open", "_blank");
      document.getElementById("result").textContent = w ? "已请求打开新窗口。" : "新窗口被拦截。";
    });
  }
  if (document.getElementById("child")) {
    var via = new URLSearchParams(location.search).get("via") || "direct";
    document.getElementById("via").textContent = via === "open" ? "window.open" : via === "link" ? "target=\"_blank\" 链接" : "直接访问";
    window.addEventListener("load", function () {
      fetch("/beacon?event=newwindow-child&via=" + encodeURIComponent(via), { cache: "no-store" }).catch(function () {});
    });
  }
})();
