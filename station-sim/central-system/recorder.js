'use strict';
// Every event as one JSON line, on stdout and in the record file.
const fs = require('fs');

class Recorder {
    constructor(file) {
        this.fd = file ? fs.openSync(file, 'a') : null;
    }

    record(event, fields = {}) {
        const line = JSON.stringify({ time: Date.now() / 1000, event, ...fields }) + '\n';
        process.stdout.write(line);
        if (this.fd !== null) fs.writeSync(this.fd, line);
    }
}

module.exports = { Recorder };
