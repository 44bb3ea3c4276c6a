var escaped = true;
