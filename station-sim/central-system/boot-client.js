'use strict';
// A tiny charge point for smoke tests: connects, sends one call and prints its
// result (or error) as one JSON line. With STAY_MS it then stays connected that
// long, answering every call of the central system with {"status":"Accepted"}.
//   node boot-client.js URL IDENTITY ACTION PARAMS_JSON [STAY_MS]
const { RPCClient } = require('ocpp-rpc');

async function main() {
    const [url, identity, action, params, stayMs] = process.argv.slice(2);
    // Not strict: the client must be able to send what the server should refuse.
    const client = new RPCClient({ endpoint: url, identity, protocols: ['ocpp1.6'], reconnect: false });
    client.handle(({ method }) => {
        console.log(JSON.stringify({ called: method }));
        return { status: 'Accepted' };
    });
    await client.connect();
    try {
        const result = await client.call(action, JSON.parse(params));
        console.log(JSON.stringify({ result }));
    } catch (error) {
        console.log(JSON.stringify({ error: error.rpcErrorCode || error.message }));
    }
    if (stayMs) await new Promise((resolve) => setTimeout(resolve, Number(stayMs)));
    await client.close();
}

main().catch((error) => {
    console.log(JSON.stringify({ error: error.message }));
    process.exit(1);
});
