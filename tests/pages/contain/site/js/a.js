var servedScript = "js/a.js ran";
